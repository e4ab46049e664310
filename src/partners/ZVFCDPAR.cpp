/*
 * Builds the partner registration window in code and runs its rules over the datasets of one data
 * module, m_dm. The constructor creates and binds the controls and opens the lists; the first show
 * fills the domain combos and may load a preselected partner. LeCliente then loads one key in a
 * fixed order, from the partner row through addresses and tabs to the final control states, and
 * DefineEdicao switches between choosing a key and editing. A choice in a control goes through
 * Grava into the Clientes row, the rule methods write the fields that depend on it, and
 * MostraCliente shows the row again. Undo cancels the pending changes of the datasets, and closing
 * offers to save them first.
 */
#include "ZVFCDPAR.h"

#include "RBPOPMEN.h"
#include "ZVFCDPARInterno.h"

#include "ZVCGrade.h"
#include "ZVCRecordView.h"
#include "ZVCVinculo.h"
#include "ZVRtf.h"
#include "ZVDCDPAR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFVLDOC.h"
#include "ZVUCodigos.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUDicionario.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUFabricaParamCfgSistema.h"
#include "ZVUFuncoesTela.h"
#include "ZVUHistoricoParceiro.h"
#include "ZVUMensagem.h"
#include "ZVUParamCfgSistema.h"
#include "ZVUParceiroRegras.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

// The window created last; the destructor clears it only while it still points to the window being
// destroyed.
TfrmParceiro* frmParceiro = nullptr;

// Lets the window be created by its name. The new window is not kept by this factory; it deletes
// itself when closed.
static TRegistraJanela s_registro("frmParceiro", [](QWidget* pai) -> QWidget* { return new TfrmParceiro(pai); });

using namespace parceiro_tela;

namespace {
// The country code compared with CODPAI to tell a Brazilian partner or address from a foreign one,
// and the country preselected for a new partner.
const QString Brasil = QStringLiteral("1058");
const QString TituloPermissao = QStringLiteral("Aviso Permissão");

// Cached changes, or a row being edited or inserted with values set in it (a row put in
// edit by the load without a change does not count).
bool Alterado(TZQuery* q) { return q->Active() && (q->UpdatesPending() || (Editavel(q) && q->Modified())); }

// The combos and check boxes of the partner row, shown and written by the window (the
// person-type and marital-status combos have rules of their own).
struct ComboCampo {
    QComboBox* combo;
    const char* campo;
};
// The field holds 'T' for a ticked box. MostraCliente shows a null or another value as unticked,
// and a click writes 'T' or 'F'.
struct MarcaCampo {
    QCheckBox* caixa;
    const char* campo;
};

// Screen building: each control gets the object name the rules and the tests find it by.
QWidget* nomeia(QWidget* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}
// Stores the new control in the member passed by reference and also returns it, so the creation
// can stand inside an addWidget or addRow call. The other small builders below work the same way.
QLineEdit* edit(QLineEdit*& e, const char* nome, QWidget* pai)
{
    e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}
QComboBox* combo(QComboBox*& c, const char* nome, QWidget* pai)
{
    c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
QLabel* rotulo(QLabel*& l, const char* nome, const QString& texto, QWidget* pai)
{
    l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}
QCheckBox* caixa(QCheckBox*& c, const char* nome, const QString& texto, QWidget* pai)
{
    c = new QCheckBox(texto, pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
// The grid is tied to its dataset at creation, so the dataset object has to exist by then; whether
// it is open does not matter to the layout code, since the partner's datasets are reopened during
// the load.
TZGrade* grade(TZGrade*& g, const char* nome, TZQuery* ds, QWidget* pai)
{
    g = new TZGrade(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetDataSet(ds);
    return g;
}
// Creates the titled group, appends it to the given column and returns the form layout inside it.
// The group box is a child of pai and the layout belongs to the group, so Qt frees them with the
// window.
QFormLayout* grupoForm(QWidget* pai, const char* nome, const QString& titulo, QVBoxLayout* onde)
{
    auto* g = nomeia(new QGroupBox(titulo, pai), nome);
    onde->addWidget(g);
    return new QFormLayout(g);
}
// A panel of a financial sub-tab (enabled by the financial permissions) and its column of groups.
QVBoxLayout* painel(QWidget*& p, const char* nome, QWidget* aba)
{
    p = nomeia(new QWidget(aba), nome);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}
} // namespace

// The combo/check bindings of this window, kept per instance.
static QHash<const TfrmParceiro*, QList<ComboCampo>> s_combos;
// Both tables are filled by VinculaCamposCliente and emptied for this window by the destructor.
// The key is the window's address, so an entry left behind could be met by a later window created
// at the same address.
static QHash<const TfrmParceiro*, QList<MarcaCampo>> s_marcas;

// Uses the shared data module unless one is passed in. MontaTela has to finish before Criacao,
// because Criacao hides controls, sets tab visibility and disables the panel through pointers that
// MontaTela fills.
TfrmParceiro::TfrmParceiro(QWidget* pai, TdmParceiro* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmParceiro())
{
    setObjectName(QStringLiteral("frmParceiro"));
    setWindowTitle(QStringLiteral("Cadastro de Parceiros"));
    // The window is destroyed by its own close, so a pointer to it, frmParceiro included, is good
    // only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    frmParceiro = this;
    MontaTela();
    Criacao();
}

TfrmParceiro::~TfrmParceiro()
{
    s_combos.remove(this);
    s_marcas.remove(this);
    // The data module is not destroyed with the window. The callback captured this window, and the
    // address dataset's signals may be connected to it, so both ties are cut here; otherwise a
    // later change in the module would call into a destroyed object.
    m_dm->DefineCaixaCliente = nullptr;
    m_dm->Enderecos->disconnect(this);
    DesligaCNAE();
    HabilitaPainel(pnPrincipal, 1);
    if (frmParceiro == this)
        frmParceiro = nullptr;
}

// ---------------------------------------------------------------------------------------
// Layout

void TfrmParceiro::MontaTela()
{
    // Order matters. MontaPainelPrincipal creates the tab pages that the following builders fill.
    // Binding comes last, once the controls exist.
    auto* raiz = new QVBoxLayout(this);
    MontaAreaChave(raiz);
    MontaBarraBotoes(raiz);
    MontaPainelPrincipal(raiz);
    MontaAbaIdentificacao();
    MontaAbaEnderecos();
    MontaAbaFinanceiro();
    MontaPaginasSpc();
    MontaAbaParentes();
    MontaAbasGrades();

    MontaControlesGravacao();
    MontaAbaContaCorrente();
    MontaAbaCreditScore();
    MontaAbaSpc();
    MontaAbaContatos();
    MontaAbaVeiculos();
    MontaComplementos();

    // Copies the control pointers into its tables, so a control created after this call would be
    // bound through an unset pointer.
    VinculaCamposCliente();
    // Runs at the end because it installs the key filter on the children present at that moment; a
    // control added later gets no filter unless its builder installs one.
    LigaRegrasTela();
}

// The branch and code of the partner, and the SPC and permission notes beside them.
void TfrmParceiro::MontaAreaChave(QVBoxLayout* raiz)
{
    // Key area.
    auto* chave = new QHBoxLayout;
    EditFilial = new QComboBox(this);
    nomeia(EditFilial, "EditFilial");
    EditCodigo = new QLineEdit(this);
    nomeia(EditCodigo, "EditCodigo");
    // At most seven characters, digits and blanks. The text is only what was typed; LeCliente
    // turns it into the stored form with CodigoParceiroArmazenado before it searches.
    EditCodigo->setMaxLength(7);
    EditCodigo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,7}")), EditCodigo));
    chave->addWidget(new QLabel(QStringLiteral("Filial:"), this));
    chave->addWidget(EditFilial);
    chave->addWidget(new QLabel(QStringLiteral("Código:"), this));
    chave->addWidget(EditCodigo);
    lb_spc = new QLabel(QStringLiteral("Registro no \"SPC\""), this);
    nomeia(lb_spc, "lb_spc");
    lb_spc->hide();
    lb_aviso = new QLabel(QStringLiteral("Usuário sem a permissão 001 - Cadastrar Cliente."), this);
    nomeia(lb_aviso, "lb_aviso");
    lb_aviso->hide();
    chave->addWidget(lb_spc);
    chave->addWidget(lb_aviso);
    chave->addStretch();
    raiz->addLayout(chave);
}

void TfrmParceiro::MontaBarraBotoes(QVBoxLayout* raiz)
{
    // Toolbar.
    tbBotoes = nomeia(new QWidget(this), "tbBotoes");
    auto* barra = new QHBoxLayout(tbBotoes);
    // Creates a toolbar button, stores it in the member and appends it at the end of the bar, so
    // the order of the calls below is the order on the screen.
    const auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QPushButton(texto, tbBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        barra->addWidget(b);
    };
    botao(btnBusca, "btnBusca", QStringLiteral("&Busca"), QStringLiteral("Buscar parceiro. Via teclado use F4"));
    botao(btnDesfaz, "btnDesfaz", QStringLiteral("&Desfaz"), QStringLiteral("Cancelar edição do registro. Via teclado use Esc"));
    botao(btnProtege, "btnProtege", QStringLiteral("&Protege"), QString());
    botao(BtnNovo, "BtnNovo", QStringLiteral("&Novo"), QStringLiteral("Novo registro. Via teclado use F10"));
    // A tool button rather than a push button, because it carries a menu: with MenuButtonPopup a
    // click on the text is the button's own click, and the arrow opens pm_Desativa, which is
    // filled when the window is shown.
    btDesativa = new QToolButton(tbBotoes);
    btDesativa->setObjectName(QStringLiteral("btDesativa"));
    btDesativa->setText(QStringLiteral("D&esativa"));
    pm_Desativa = new QMenu(btDesativa);
    pm_Desativa->setObjectName(QStringLiteral("pm_Desativa"));
    btDesativa->setMenu(pm_Desativa);
    btDesativa->setPopupMode(QToolButton::MenuButtonPopup);
    barra->addWidget(btDesativa);
    botao(btHistorico, "btHistorico", QStringLiteral("&Histórico"), QString());
    OkBtn = new QToolButton(tbBotoes);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setText(QStringLiteral("O&K"));
    OkBtn->setToolTip(QStringLiteral("Gravar o registro. Via teclado use F12"));
    OkBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(OkBtn);
    // Called once OkBtn exists and stands in the bar.
    MontaMenuGravacao();
    barra->addStretch();
    raiz->addWidget(tbBotoes);
}

// The names above the tabs, and the tabs themselves.
void TfrmParceiro::MontaPainelPrincipal(QVBoxLayout* raiz)
{
    // Main panel.
    pnPrincipal = nomeia(new QWidget(this), "pnPrincipal");
    auto* principal = new QVBoxLayout(pnPrincipal);
    pnNome = nomeia(new QWidget(pnPrincipal), "pnNome");
    auto* nomes = new QGridLayout(pnNome);
    lbNOMCLI = new QLabel(QStringLiteral("Nome:"), pnNome);
    nomeia(lbNOMCLI, "lbNOMCLI");
    lbULTNOM = new QLabel(QStringLiteral("Sobrenome:"), pnNome);
    nomeia(lbULTNOM, "lbULTNOM");
    DBNOMCLI = new QLineEdit(pnNome);
    nomeia(DBNOMCLI, "DBNOMCLI");
    // 328 is the width for a name shown apart from its surname. AplicaTipoPessoaFisica widens the
    // edit to 526 when both are joined in it, and that method and btnDesfazClick put 328 back, so
    // a change here has to be made there too.
    DBNOMCLI->setFixedWidth(328);
    DBULTNOM = new QLineEdit(pnNome);
    nomeia(DBULTNOM, "DBULTNOM");
    DBNOMTRA = new QLineEdit(pnNome);
    nomeia(DBNOMTRA, "DBNOMTRA");
    lb_Desativa = new QLabel(pnNome);
    nomeia(lb_Desativa, "lb_Desativa");
    nomes->addWidget(lbNOMCLI, 0, 0);
    nomes->addWidget(DBNOMCLI, 0, 1);
    nomes->addWidget(lbULTNOM, 0, 2);
    nomes->addWidget(DBULTNOM, 0, 3);
    nomes->addWidget(new QLabel(QStringLiteral("Nome de Tratamento:"), pnNome), 1, 0);
    nomes->addWidget(DBNOMTRA, 1, 1);
    nomes->addWidget(lb_Desativa, 1, 3);
    principal->addWidget(pnNome);

    Fichario = new QTabWidget(pnPrincipal);
    nomeia(Fichario, "Fichario");
    principal->addWidget(Fichario);
    // Creates a page and appends it to Fichario. The change signal is connected only later, in
    // LigaRegrasTela, so adding the first page does not run the permission gates of
    // FicharioChange.
    const auto aba = [&](QWidget*& w, const char* nome, const QString& titulo) {
        w = new QWidget(Fichario);
        w->setObjectName(QString::fromLatin1(nome));
        Fichario->addTab(w, titulo);
    };
    // The order is part of the rules: AplicaTipoPessoaFisica renames the tabs at positions 3 and
    // 4, counted from 0, which are tsSPC and tsParentes. A page inserted before them would move
    // those titles to the wrong tabs.
    aba(tsIdentificacao, "tsIdentificacao", QStringLiteral("&Identificação"));
    aba(tsEnderecos, "tsEnderecos", QStringLiteral("E&ndereços"));
    aba(tsFinanceiro, "tsFinanceiro", QStringLiteral("&Financeiro"));
    aba(tsSPC, "tsSPC", QStringLiteral("S&PC"));
    aba(tsParentes, "tsParentes", QStringLiteral("P&arentes"));
    aba(tsVeiculos, "tsVeiculos", QStringLiteral("&Veículos"));
    aba(tsObservacoes, "tsObservacoes", QStringLiteral("&Observações"));
    aba(tsContaCorrente, "tsContaCorrente", QStringLiteral("&Conta Corrente"));
    aba(tsPersonalizado, "tsPersonalizado", QStringLiteral("Personali&zado"));
    aba(tsBonus, "tsBonus", QStringLiteral("&Bônus Concedidos"));
    aba(tsAcordos, "tsAcordos", QStringLiteral("Aco&rdos Comerciais"));
    aba(tsCreditScore, "tsCreditScore", QStringLiteral("C&redit Score"));
    aba(tsMeuCodigo, "tsMeuCodigo", QStringLiteral("&Meu Código"));
    raiz->addWidget(pnPrincipal);
}

void TfrmParceiro::MontaAbaIdentificacao()
{
    // Identification.
    auto* lIdent = new QVBoxLayout(tsIdentificacao);
    pnIdentificacao = nomeia(new QWidget(tsIdentificacao), "pnIdentificacao");
    lIdent->addWidget(pnIdentificacao);
    auto* id = new QGridLayout(pnIdentificacao);
    // The four builders share this row counter by reference, and each goes on below the rows the
    // one before it used. Changing their order moves the groups on the screen.
    int linha = 0;
    MontaDadosIdentificacao(id, linha);
    MontaGrupoConjuge(id, linha);
    MontaGruposCadastro(id, linha);
    MontaGruposCredito(id, linha);
}

// Person type, documents, country, reseller and the role boxes, row after row of the grid.
void TfrmParceiro::MontaDadosIdentificacao(QGridLayout* id, int& linha)
{
    // Puts a label and its control side by side in the current row, the control one column to the
    // right of the label. The row advances only where the code increments linha.
    const auto par = [&](QWidget* a, QWidget* b, int coluna = 0) {
        id->addWidget(a, linha, coluna);
        id->addWidget(b, linha, coluna + 1);
    };
    combo(DBFLGTIP, "DBFLGTIP", pnIdentificacao);
    // The item data is the code stored in FLGTIP, and the rules compare it as text: "0" for a
    // natural person, "2" for an entity and so on. Code "5" (Filial) is not offered here;
    // MostraCliente and DefineParceiroFilial add it when a partner needs it.
    DBFLGTIP->addItem(QStringLiteral("Física"), QStringLiteral("0"));
    DBFLGTIP->addItem(QStringLiteral("Jurídica"), QStringLiteral("1"));
    DBFLGTIP->addItem(QStringLiteral("Entidade"), QStringLiteral("2"));
    DBFLGTIP->addItem(QStringLiteral("Especial"), QStringLiteral("3"));
    DBFLGTIP->addItem(QStringLiteral("M.E."), QStringLiteral("4"));
    par(new QLabel(QStringLiteral("Pessoa:"), pnIdentificacao), DBFLGTIP);
    // Created empty; Mostra fills it from a domain list. It is shown only for person type "2".
    combo(cb_TipoEntidade, "cb_TipoEntidade", pnIdentificacao);
    par(rotulo(lb_TipoEntidade, "lb_TipoEntidade", QStringLiteral("Tipo Entidade:"), pnIdentificacao), cb_TipoEntidade, 2);
    caixa(DBENTISE, "DBENTISE", QStringLiteral("Ent. isenta de Imposto"), pnIdentificacao);
    id->addWidget(DBENTISE, linha, 4);
    ++linha;
    combo(DBCODSEX, "DBCODSEX", pnIdentificacao);
    DBCODSEX->addItem(QStringLiteral("Indefinido"), QStringLiteral("0"));
    DBCODSEX->addItem(QStringLiteral("Masculino"), QStringLiteral("1"));
    DBCODSEX->addItem(QStringLiteral("Feminino"), QStringLiteral("2"));
    par(rotulo(lbCODSEX, "lbCODSEX", QStringLiteral("Sexo:"), pnIdentificacao), DBCODSEX);
    combo(DBESTCIV, "DBESTCIV", pnIdentificacao);
    const QStringList estados{"Indefinido", "Solteiro(a)", "Casado(a)", "Viúvo(a)", "Divorciado(a)", "União Estável",
                              "Separado(a)"};
    // The position in the list is the code stored in ESTCIV, so the order must stay. The spouse
    // rules test for "2", Casado(a), and "5", União Estável, and "0" is the value given to
    // partners that are not natural persons.
    for (int i = 0; i < estados.size(); ++i)
        DBESTCIV->addItem(estados[i], QString::number(i));
    par(rotulo(lbESTCIV, "lbESTCIV", QStringLiteral("Estado Civil:"), pnIdentificacao), DBESTCIV, 2);
    ++linha;
    combo(DBPOREMP, "DBPOREMP", pnIdentificacao);
    DBPOREMP->addItem(QStringLiteral("Pequeno Porte (EPP)"), QStringLiteral("P"));
    DBPOREMP->addItem(QStringLiteral("Micro-empresa (ME)"), QStringLiteral("M"));
    DBPOREMP->addItem(QStringLiteral("Normal"), QStringLiteral("N"));
    par(rotulo(lbPOREMP, "lbPOREMP", QStringLiteral("Porte:"), pnIdentificacao), DBPOREMP);
    combo(DBTIPEMP, "DBTIPEMP", pnIdentificacao);
    DBTIPEMP->addItem(QStringLiteral("Limitada (LTDA)"), QStringLiteral("L"));
    DBTIPEMP->addItem(QStringLiteral("Sociedade Anônima (S. A.)"), QStringLiteral("S"));
    DBTIPEMP->addItem(QStringLiteral("Requerimento de Empresário"), QStringLiteral("R"));
    par(rotulo(lbTIPEMP, "lbTIPEMP", QStringLiteral("Tipo:"), pnIdentificacao), DBTIPEMP, 2);
    ++linha;
    // Left without items here; the domain list is loaded by Mostra. AbreClienteExistente tests the
    // stored value for "ID" and "RG" to show or hide the fields about the document's issue.
    combo(DBTIPDOC, "DBTIPDOC", pnIdentificacao);
    par(new QLabel(QStringLiteral("Documento:"), pnIdentificacao), DBTIPDOC);
    par(new QLabel(QStringLiteral("Identificação:"), pnIdentificacao), edit(DBNUMDOC, "DBNUMDOC", pnIdentificacao), 2);
    bt_ConsultaDocumento = new QPushButton(QStringLiteral("Consultar"), pnIdentificacao);
    nomeia(bt_ConsultaDocumento, "bt_ConsultaDocumento");
    bt_ConsultaDocumento->setToolTip(QStringLiteral("Consultar o documento na Receita Federal"));
    id->addWidget(bt_ConsultaDocumento, linha, 4);
    ++linha;
    par(new QLabel(QStringLiteral("Inscr. Estadual:"), pnIdentificacao), edit(DBINSEST, "DBINSEST", pnIdentificacao));
    par(rotulo(lbID_ORG, "lbID_ORG", QStringLiteral("Órgão Expedição:"), pnIdentificacao), edit(DBID_ORG, "DBID_ORG", pnIdentificacao), 2);
    ++linha;
    par(rotulo(lbID_EST, "lbID_EST", QStringLiteral("Estado:"), pnIdentificacao), edit(DBID_EST, "DBID_EST", pnIdentificacao));
    par(rotulo(lbID_DAT, "lbID_DAT", QStringLiteral("Data de Expedição:"), pnIdentificacao), edit(DBID_DAT, "DBID_DAT", pnIdentificacao), 2);
    ++linha;
    par(rotulo(lbDATNAS, "lbDATNAS", QStringLiteral("Nascimento:"), pnIdentificacao), edit(DBDATNAS, "DBDATNAS", pnIdentificacao));
    combo(DBCODPAI, "DBCODPAI", pnIdentificacao);
    par(new QLabel(QStringLiteral("País:"), pnIdentificacao), DBCODPAI, 2);
    ++linha;
    par(rotulo(lbCODCRC, "lbCODCRC", QStringLiteral("CRC:"), pnIdentificacao), edit(DBCODCRC, "DBCODCRC", pnIdentificacao));
    ++linha;
    combo(DBISENTO, "DBISENTO", pnIdentificacao);
    // The item data is inverted with respect to a yes/no reading of the label: "T" in ISENTO is
    // the final consumer and "F" the reseller.
    DBISENTO->addItem(QStringLiteral("Consumidor Final"), QStringLiteral("T"));
    DBISENTO->addItem(QStringLiteral("Revenda"), QStringLiteral("F"));
    par(new QLabel(QStringLiteral("Revenda/Consumidor Final"), pnIdentificacao), DBISENTO);
    caixa(DBATUCUS, "DBATUCUS", QStringLiteral("Atualiza Custos"), pnIdentificacao);
    id->addWidget(DBATUCUS, linha, 2);
    caixa(DBUSAREF, "DBUSAREF", QStringLiteral("Usa referência do fornecedor?"), pnIdentificacao);
    id->addWidget(DBUSAREF, linha, 3);
    ++linha;
    caixa(ck_Cliente, "ck_Cliente", QStringLiteral("Cliente"), pnIdentificacao);
    // Locked because the box reflects data: the load ticks it when the partner has sales, and the
    // data module can change it through DefineCaixaCliente.
    ck_Cliente->setEnabled(false);
    caixa(ck_Usuario, "ck_Usuario", QStringLiteral("Usuário"), pnIdentificacao);
    ck_Usuario->setEnabled(false);
    id->addWidget(ck_Cliente, linha, 0);
    id->addWidget(ck_Usuario, linha, 1);
    ++linha;
    // The order must match the letters in CarregaPapeis, which pairs box and role by position: the
    // first box, Fornecedor, goes with 'F', the second, Produtor, with 'M', and the last,
    // Administ. de Cartões, with 'C'. A role added here needs its letter at the same place there.
    const QList<QPair<const char*, QString>> papeis{
        {"ck_Fornecedor", "Fornecedor"},        {"ck_Produtor", "Produtor"},
        {"ck_Transportador", "Transportador"},  {"ck_Indicador", "Indicador de Vendas"},
        {"ck_Representante", "Representante"},  {"ck_TecnicoProprio", "Técnico Próprio"},
        {"ck_TecnicoTerceiro", "Técnico Terceirizado"}, {"ck_Motorista", "Motorista"},
        {"ck_ClienteTransp", "Cliente Transportadora"}, {"ck_Cartoes", "Administ. de Cartões"}};
    int coluna = 0;
    for (const auto& [nome, texto] : papeis) {
        QCheckBox* c = nullptr;
        caixa(c, nome, texto, pnIdentificacao);
        CaixasPapeis << c;
        id->addWidget(c, linha, coluna);
        // Five boxes to a row. The ten roles fill columns 0 to 4 twice, and the counter has moved
        // on past the second row when the loop ends, so the next group starts below them.
        if (++coluna == 5) {
            coluna = 0;
            ++linha;
        }
    }
}

void TfrmParceiro::MontaGrupoConjuge(QGridLayout* id, int& linha)
{
    gbConjuge = new QGroupBox(QStringLiteral("Cônjuge:"), pnIdentificacao);
    nomeia(gbConjuge, "gbConjuge");
    auto* lConj = new QHBoxLayout(gbConjuge);
    // The group with the spouse's partner key is separate from pnConjuge, because
    // PosicionaPainelConjuge hides it for some marital statuses and person types while the other
    // spouse data stays.
    gbCodConjuge = new QGroupBox(gbConjuge);
    nomeia(gbCodConjuge, "gbCodConjuge");
    auto* lCodConj = new QHBoxLayout(gbCodConjuge);
    lCodConj->addWidget(edit(DBFILCON, "DBFILCON", gbCodConjuge));
    lCodConj->addWidget(edit(DBCODCON, "DBCODCON", gbCodConjuge));
    lConj->addWidget(gbCodConjuge);
    pnConjuge = nomeia(new QWidget(gbConjuge), "pnConjuge");
    auto* fConj = new QFormLayout(pnConjuge);
    fConj->addRow(QStringLiteral("Nome:"), edit(DBCONJUGCli, "DBCONJUGCli", pnConjuge));
    fConj->addRow(QStringLiteral("CPF:"), edit(DBDOCCON, "DBDOCCON", pnConjuge));
    fConj->addRow(QStringLiteral("Nascimento:"), edit(DBNASCONCli, "DBNASCONCli", pnConjuge));
    combo(DBSEXCON, "DBSEXCON", pnConjuge);
    // The same codes as DBCODSEX. The value is normally not chosen by hand: the marital-status
    // rules write SEXCON from the partner's own sex, or 0 when there is no spouse.
    DBSEXCON->addItem(QStringLiteral("Indefinido"), QStringLiteral("0"));
    DBSEXCON->addItem(QStringLiteral("Masculino"), QStringLiteral("1"));
    DBSEXCON->addItem(QStringLiteral("Feminino"), QStringLiteral("2"));
    fConj->addRow(QStringLiteral("Sexo:"), DBSEXCON);
    fConj->addRow(QStringLiteral("DDD:"), edit(DBDDTCON, "DBDDTCON", pnConjuge));
    fConj->addRow(QStringLiteral("Telefone:"), edit(DBTELCON, "DBTELCON", pnConjuge));
    fConj->addRow(QStringLiteral("DDD Celular:"), edit(DBDDCCON, "DBDDCCON", pnConjuge));
    fConj->addRow(QStringLiteral("Celular:"), edit(DBCELCON, "DBCELCON", pnConjuge));
    fConj->addRow(QStringLiteral("E-mail:"), edit(DBE_MCON, "DBE_MCON", pnConjuge));
    lConj->addWidget(pnConjuge);
    ++linha;
    // The group spans the five columns of the grid, as its panel is wider than one label and
    // control pair.
    id->addWidget(gbConjuge, linha++, 0, 1, 5);
}

// Categories, link partner, alternative code, other dates, restriction and denial.
void TfrmParceiro::MontaGruposCadastro(QGridLayout* id, int& linha)
{
    gbCategorias = new QGroupBox(QStringLiteral("Categorias"), pnIdentificacao);
    nomeia(gbCategorias, "gbCategorias");
    auto* lCat = new QHBoxLayout(gbCategorias);
    lCat->addWidget(combo(DBCATEG1, "DBCATEG1", gbCategorias));
    lCat->addWidget(combo(DBCATEG2, "DBCATEG2", gbCategorias));
    lCat->addWidget(combo(DBCATEG3, "DBCATEG3", gbCategorias));
    id->addWidget(gbCategorias, linha, 0, 1, 3);
    gbVinculo = new QGroupBox(QStringLiteral("Vinculado a:"), pnIdentificacao);
    nomeia(gbVinculo, "gbVinculo");
    auto* lVin = new QHBoxLayout(gbVinculo);
    lVin->addWidget(edit(DBFILVIN, "DBFILVIN", gbVinculo));
    lVin->addWidget(edit(DBCODVIN, "DBCODVIN", gbVinculo));
    lVin->addWidget(edit(DBNOMVIN, "DBNOMVIN", gbVinculo));
    // Only the key of the linked partner is typed; the name is looked up from it during the load.
    DBNOMVIN->setReadOnly(true);
    id->addWidget(gbVinculo, linha++, 3, 1, 2);
    gbCodExt = new QGroupBox(QStringLiteral("Código alternativo único:"), pnIdentificacao);
    nomeia(gbCodExt, "gbCodExt");
    (new QHBoxLayout(gbCodExt))->addWidget(edit(DBCODEXT, "DBCODEXT", gbCodExt));
    id->addWidget(gbCodExt, linha, 0, 1, 2);
    gbDatas = new QGroupBox(QStringLiteral("Outras Datas"), pnIdentificacao);
    nomeia(gbDatas, "gbDatas");
    auto* lDatas = new QHBoxLayout(gbDatas);
    // The three captions are empty until DBFLGTIPChange reads them from the configuration columns
    // DATA1 to DATA3. A date without a caption there is disabled.
    lDatas->addWidget(rotulo(lbDATA01, "lbDATA01", QString(), gbDatas));
    lDatas->addWidget(edit(DBDATA01, "DBDATA01", gbDatas));
    lDatas->addWidget(rotulo(lbDATA02, "lbDATA02", QString(), gbDatas));
    lDatas->addWidget(edit(DBDATA02, "DBDATA02", gbDatas));
    lDatas->addWidget(rotulo(lbDATA03, "lbDATA03", QString(), gbDatas));
    lDatas->addWidget(edit(DBDATA03, "DBDATA03", gbDatas));
    id->addWidget(gbDatas, linha++, 2, 1, 3);
    caixa(DBNAODIV, "DBNAODIV", QStringLiteral("Não sujeito à restrição"), pnIdentificacao);
    caixa(DBISECHE, "DBISECHE", QStringLiteral("Isenta taxa na troca de cheque"), pnIdentificacao);
    id->addWidget(DBNAODIV, linha, 0);
    id->addWidget(new QLabel(QStringLiteral("Limite do Cheque:"), pnIdentificacao), linha, 1);
    id->addWidget(edit(DBLIMCHE, "DBLIMCHE", pnIdentificacao), linha, 2);
    id->addWidget(DBISECHE, linha++, 3);
    // Ticking this box also opens the cheque limit beside it, and unticking it clears that limit;
    // see DBNAODIVClick.
    DBNAODIV->setToolTip(QStringLiteral("Não apresenta as restrições"));
    caixa(cb_CobSpc, "cb_CobSpc", QStringLiteral("Não sujeito à cobrança (SPC)"), pnIdentificacao);
    id->addWidget(cb_CobSpc, linha, 0);
    id->addWidget(new QLabel(QStringLiteral("Cliente Denegado?"), pnIdentificacao), linha, 1);
    id->addWidget(combo(db_ClienteDenegado, "db_ClienteDenegado", pnIdentificacao), linha++, 2);
    // The codes are stored in DENEGA. A new partner starts with 1, the first item.
    db_ClienteDenegado->addItem(QStringLiteral("Não"), QStringLiteral("1"));
    db_ClienteDenegado->addItem(QStringLiteral("Sim"), QStringLiteral("2"));
    db_ClienteDenegado->addItem(QStringLiteral("Sim. Permitir Vendas."), QStringLiteral("3"));
}

// Credit limit, payment history summary, CNAE, prospecting and the fidelity controls.
void TfrmParceiro::MontaGruposCredito(QGridLayout* id, int& linha)
{
    // Shown, never typed: the bound edits take no focus, so they never write back.
    const auto mostrador = [&](QLineEdit*& e, const char* nome, QWidget* pai) {
        edit(e, nome, pai);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    gbResumoHistorico = new QGroupBox(QStringLiteral("Resumo Histórico"), pnIdentificacao);
    nomeia(gbResumoHistorico, "gbResumoHistorico");
    auto* lRes = new QFormLayout(gbResumoHistorico);
    lRes->addRow(QStringLiteral("Total de Parcelas:"), mostrador(edTOTPAR, "edTOTPAR", gbResumoHistorico));
    lRes->addRow(QStringLiteral("Total Atrasos:"), mostrador(edTOTATR, "edTOTATR", gbResumoHistorico));
    lRes->addRow(QStringLiteral("Maior Atraso:"), mostrador(edMAIATR, "edMAIATR", gbResumoHistorico));
    lRes->addRow(QStringLiteral("Atraso Médio:"), mostrador(edMEDATR, "edMEDATR", gbResumoHistorico));
    lRes->addRow(QStringLiteral("Última Venda:"), mostrador(edULTCOM, "edULTCOM", gbResumoHistorico));
    gbLimite = new QGroupBox(pnIdentificacao);
    nomeia(gbLimite, "gbLimite");
    auto* lLim = new QFormLayout(gbLimite);
    lLim->addRow(QStringLiteral("Limite de Crédito:"), edit(DBVALOR1, "DBVALOR1", gbLimite));
    lLim->addRow(QStringLiteral("Validade do Limite de Crédito:"), edit(DBVALLIM, "DBVALLIM", gbLimite));
    // The date of the analysis is shown only. The load compares another column of the row,
    // DATA_CREDITO, with the configured number of days to decide whether the limit still holds.
    lLim->addRow(QStringLiteral("Última Análise de Crédito:"), mostrador(dt_DATCRE, "dt_DATCRE", gbLimite));
    id->addWidget(gbLimite, linha, 0, 1, 2);
    id->addWidget(gbResumoHistorico, linha + 1, 0, 1, 2);
    btCNAE = new QPushButton(QStringLiteral("CNAE"), pnIdentificacao);
    nomeia(btCNAE, "btCNAE");
    id->addWidget(btCNAE, linha, 2);
    id->addWidget(edit(DBCODNAE, "DBCODNAE", pnIdentificacao), linha++, 3);
    gbProspeccao = new QGroupBox(QStringLiteral("Prospecção"), pnIdentificacao);
    nomeia(gbProspeccao, "gbProspeccao");
    auto* lPro = new QHBoxLayout(gbProspeccao);
    lPro->addWidget(caixa(DBPP_FLG, "DBPP_FLG", QStringLiteral("Em Prospecção"), gbProspeccao));
    lPro->addWidget(edit(DBPP_INI, "DBPP_INI", gbProspeccao));
    lPro->addWidget(combo(cbPP_USU, "cbPP_USU", gbProspeccao));
    lPro->addWidget(edit(DBPP_FIM, "DBPP_FIM", gbProspeccao));
    id->addWidget(gbProspeccao, linha++, 0, 1, 5);
    // The fidelity level and its percentage live on the financial sub-tab "Fidelização".
    combo(cbFidelizacao, "cbFidelizacao", pnIdentificacao);
    edit(edPerfilFidelidade, "edPerfilFidelidade", pnIdentificacao);
}

void TfrmParceiro::MontaAbaFinanceiro()
{
    // Financial: the sub-tabs; "Geral" holds the panel below, the others are built with
    // their lists (ZVFCDPARFinanceiro.cpp).
    auto* lAbasFin = new QVBoxLayout(tsFinanceiro);
    pg_fin = new QTabWidget(tsFinanceiro);
    nomeia(pg_fin, "pg_fin");
    lAbasFin->addWidget(pg_fin);
    // Creates a page of the financial tab and returns it through the member. Only the first three
    // pages are filled by the calls below.
    const auto subAba = [&](QWidget*& w, const char* nome, const QString& titulo) {
        w = nomeia(new QWidget(pg_fin), nome);
        pg_fin->addTab(w, titulo);
    };
    subAba(ts_FinGeral, "ts_FinGeral", QStringLiteral("Geral"));
    subAba(ts_FinVendas, "ts_FinVendas", QStringLiteral("Vendas"));
    subAba(ts_FinCompras, "ts_FinCompras", QStringLiteral("Compras"));
    subAba(ts_ContasBancarias, "ts_ContasBancarias", QStringLiteral("Contas Bancárias"));
    subAba(ts_Fidelizacao, "ts_Fidelizacao", QStringLiteral("Fidelização"));
    subAba(ts_FinBonus, "ts_FinBonus", QStringLiteral("Bônus"));
    subAba(ts_ReferenciaCredito, "ts_ReferenciaCredito", QStringLiteral("Referências"));
    MontaFinanceiroGeral();
    MontaFinanceiroVendas();
    MontaFinanceiroCompras();
}

void TfrmParceiro::MontaFinanceiroGeral()
{
    // "Geral": the financial e-mail, cost centre and SUFRAMA code (the credit fields, the
    // history summary and CNAE sit on the identification tab; the guarantor is added with
    // the partner references).
    auto* lFin = new QVBoxLayout(ts_FinGeral);
    // The permission gate enables and disables this panel, not the page, so a user who may see but
    // not change the data still reaches the tab with its controls locked. The panels of "Vendas"
    // and "Compras" are treated the same way.
    pnFinanceiro = nomeia(new QWidget(ts_FinGeral), "pnFinanceiro");
    auto* lPnFin = new QVBoxLayout(pnFinanceiro);
    auto* fFin = grupoForm(pnFinanceiro, "gbFinGeral", QStringLiteral("Geral"), lPnFin);
    fFin->addRow(QStringLiteral("Email do Financeiro:"), edit(DBE_MFIN, "DBE_MFIN", pnFinanceiro));
    // Limits what can be typed; it does not check the address.
    DBE_MFIN->setMaxLength(254);
    fFin->addRow(caixa(DBICM_CF, "DBICM_CF", QStringLiteral("Reimprimir CF em NF"), pnFinanceiro));
    fFin->addRow(caixa(DBCALL_C, "DBCALL_C", QStringLiteral("Aceita contato Telefônico"), pnFinanceiro));
    fFin->addRow(caixa(DBSIMPLE, "DBSIMPLE", QStringLiteral("Optante pelo Simples"), pnFinanceiro));
    grupoForm(pnFinanceiro, "gbCentroCustos", QStringLiteral("Centro de Custos:"), lPnFin)
        ->addRow(edit(DBCODCUS, "DBCODCUS", pnFinanceiro));
    grupoForm(pnFinanceiro, "gbSuframa", QStringLiteral("Código do SUFRAMA:"), lPnFin)
        ->addRow(edit(ed_SUFRAMA, "ed_SUFRAMA", pnFinanceiro));
    lFin->addWidget(pnFinanceiro);
    // The names of the referrer and of the guarantor sit in their groups.
    edit(DBNOMGUI, "DBNOMGUI", pnFinanceiro);
    edit(DBNOMFIA, "DBNOMFIA", pnFinanceiro);
    // The names are results of a lookup on the keys FILGUI/CODGUI and FILFIA/CODFIA, set as text
    // by CarregaIdentificacao. They are not bound to a field, so typing in them would have no
    // effect on the row.
    DBNOMGUI->setReadOnly(true);
    DBNOMFIA->setReadOnly(true);
    lFin->addStretch();
}

void TfrmParceiro::MontaFinanceiroVendas()
{
    // "Vendas": the sales preferences, then the default referrer (added with the partner
    // references) and the sales areas of referrers.
    auto* lVen = new QVBoxLayout(ts_FinVendas);
    auto* lPnVen = painel(pnVendas, "pnVendas", ts_FinVendas);
    auto* fPref = grupoForm(pnVendas, "gbPreferencias", QStringLiteral("Preferências"), lPnVen);
    // The items come later than the layout. In FicharioChange each of these three combos also has
    // a permission of its own, on top of the one for the panel.
    fPref->addRow(QStringLiteral("Plano:"), combo(cbPlano, "cbPlano", pnVendas));
    fPref->addRow(QStringLiteral("Portador:"), combo(cbPortador, "cbPortador", pnVendas));
    fPref->addRow(QStringLiteral("Vendedor:"), combo(cbVendedor, "cbVendedor", pnVendas));
    fPref->addRow(QStringLiteral("% de comissão para vendedor principal:"),
                  edit(ed_PercVendPrinc, "ed_PercVendPrinc", pnVendas));
    lVen->addWidget(pnVendas);
    auto* lAreas = painel(pnAreasIndicador, "pnAreasIndicador", ts_FinVendas);
    auto* fAreas = grupoForm(pnAreasIndicador, "gbAreasIndicador", QStringLiteral("Áreas de Venda para Indicadores"), lAreas);
    fAreas->addRow(QStringLiteral("Departamento:"), combo(DBDEPART, "DBDEPART", pnAreasIndicador));
    // Position i ties several things together: the domain list i that fills the combo in Mostra,
    // the field CLASS1 to CLASS4 it is bound to, and the caption. For i = 0 these are domain 0,
    // CLASS1 and "Classe 1:".
    for (int i = 0; i < 4; ++i) {
        lbClassesIndicador[i] = new QLabel(QStringLiteral("Classe %1:").arg(i + 1), pnAreasIndicador);
        lbClassesIndicador[i]->setObjectName(QStringLiteral("lbCLASS%1").arg(i + 1));
        DBClassesIndicador[i] = new QComboBox(pnAreasIndicador);
        DBClassesIndicador[i]->setObjectName(QStringLiteral("DBCLASS%1").arg(i + 1));
        fAreas->addRow(lbClassesIndicador[i], DBClassesIndicador[i]);
    }
    lVen->addWidget(pnAreasIndicador);
    lVen->addStretch();
}

void TfrmParceiro::MontaFinanceiroCompras()
{
    // "Compras": the supplier's order terms, observations and freight policies.
    auto* lCom = new QVBoxLayout(ts_FinCompras);
    auto* lPnCom = painel(pnCompras, "pnCompras", ts_FinCompras);
    auto* fPed = grupoForm(pnCompras, "gbPedidos", QStringLiteral("Pedidos"), lPnCom);
    fPed->addRow(QStringLiteral("Número de parcelas:"), edit(DBPARPED, "DBPARPED", pnCompras));
    fPed->addRow(QStringLiteral("Dias para entrega:"), edit(DBPREENT, "DBPREENT", pnCompras));
    fPed->addRow(QStringLiteral("Dias para primeira parcela:"), edit(DBPRIPAR, "DBPRIPAR", pnCompras));
    fPed->addRow(QStringLiteral("Intervalo de dias entre parcelas:"), edit(DBPERIOD, "DBPERIOD", pnCompras));
    fPed->addRow(QStringLiteral("% Desconto/Acréscimo:"), edit(DBDESCON, "DBDESCON", pnCompras));
    // The type goes with the percentage above it: it is marked as required while DESCON is not
    // zero and cleared when DESCON returns to zero, see DBDESCONExit.
    fPed->addRow(QStringLiteral("Tipo de Desconto/Acréscimo:"), combo(DBTIPDES, "DBTIPDES", pnCompras));
    gb_ObsFornecedor = new QGroupBox(QStringLiteral("Observações de Fornecedor"), pnCompras);
    nomeia(gb_ObsFornecedor, "gb_ObsFornecedor");
    DBOBSFOR = new TZRichEdit(gb_ObsFornecedor);
    nomeia(DBOBSFOR, "DBOBSFOR");
    (new QVBoxLayout(gb_ObsFornecedor))->addWidget(DBOBSFOR);
    gb_ObsFornecedor->hide();
    lPnCom->addWidget(gb_ObsFornecedor);
    auto* fFre = grupoForm(pnCompras, "gbPoliticasFrete", QStringLiteral("Políticas de Frete"), lPnCom);
    fFre->addRow(QStringLiteral("Padrão"), combo(DBCODFRE, "DBCODFRE", pnCompras));
    fFre->addRow(QStringLiteral("Encomendas"), combo(DBCODFRE_ENC, "DBCODFRE_ENC", pnCompras));
    lCom->addWidget(pnCompras);
    lCom->addStretch();
}

void TfrmParceiro::MontaPaginasSpc()
{
    // SPC.
    auto* lSpc = new QVBoxLayout(tsSPC);
    // The page order is used by AplicaTipoPessoaFisica: index 0, the form, for a natural person,
    // and index 1, the notice, for the other types. The stack has no tabs, so the user cannot
    // switch pages.
    pcSPC = new QStackedWidget(tsSPC);
    nomeia(pcSPC, "pcSPC");
    auto* spcFicha = nomeia(new QWidget(pcSPC), "tsSPCFicha");
    auto* lFicha = new QVBoxLayout(spcFicha);
    // Holds the groups "Dados do Cônjuge" and "Emprego do Cônjuge" (shown for a married partner).
    gbConjugeSPC = new QGroupBox(spcFicha);
    gbConjugeSPC->setFlat(true);
    nomeia(gbConjugeSPC, "gbConjugeSPC");
    lFicha->addWidget(gbConjugeSPC);
    pcSPC->addWidget(spcFicha);
    auto* spcLivre = nomeia(new QWidget(pcSPC), "tsSPCLivre");
    (new QVBoxLayout(spcLivre))->addWidget(new QLabel(QStringLiteral("Somente utilizado para pessoa física"), spcLivre));
    pcSPC->addWidget(spcLivre);
    lSpc->addWidget(pcSPC);
}

void TfrmParceiro::MontaAbaParentes()
{
    // Relatives and contacts.
    auto* lPar = new QVBoxLayout(tsParentes);
    gbContatos = new QGroupBox(QStringLiteral("Parentes"), tsParentes);
    nomeia(gbContatos, "gbContatos");
    auto* lCon = new QVBoxLayout(gbContatos);
    lCon->addWidget(grade(grParentes, "grParentes", m_dm->Parentes, gbContatos));
    auto* botoesCon = new QHBoxLayout;
    btIncluiContato = new QPushButton(QStringLiteral("Inclui"), gbContatos);
    nomeia(btIncluiContato, "btIncluiContato");
    // The two buttons are enabled on their own by DefineEdicao and again by the gate of the tab,
    // which adds permission 32.
    btExcluiContato = new QPushButton(QStringLiteral("Exclui"), gbContatos);
    nomeia(btExcluiContato, "btExcluiContato");
    botoesCon->addWidget(btIncluiContato);
    botoesCon->addWidget(btExcluiContato);
    lCon->addLayout(botoesCon);
    lPar->addWidget(gbContatos);
}

void TfrmParceiro::MontaAbasGrades()
{
    // Vehicles, observations, current account, personalised, bonus, agreements, credit
    // score, own codes.
    const auto gradeComBarra = [&](QWidget* aba, QWidget*& barra, const char* nomeBarra, TZGrade*& g,
                                   const char* nomeGrade, TZQuery* ds) {
        auto* l = new QVBoxLayout(aba);
        barra = nomeia(new QWidget(aba), nomeBarra);
        l->addWidget(barra);
        l->addWidget(grade(g, nomeGrade, ds, aba));
    };
    gradeComBarra(tsVeiculos, tbVeiculos, "tbVeiculos", grVeiculos, "grVeiculos", m_dm->Veiculo);
    DBOBSERV = new TZRichEdit(tsObservacoes);
    nomeia(DBOBSERV, "DBOBSERV");
    (new QVBoxLayout(tsObservacoes))->addWidget(DBOBSERV);
    gradeComBarra(tsContaCorrente, pnContaCorrente, "pnContaCorrente", grLimites, "grLimites", m_dm->qrlim);
    // The personalised tab's pages: pharmacy, own columns, characterisation
    // (ZVFCDPARPersonalizado.cpp).
    pc_Personalizado = new QTabWidget(tsPersonalizado);
    nomeia(pc_Personalizado, "pc_Personalizado");
    (new QVBoxLayout(tsPersonalizado))->addWidget(pc_Personalizado);
    const auto pagina = [&](QWidget*& w, const char* nome, const QString& titulo) {
        w = nomeia(new QWidget(pc_Personalizado), nome);
        pc_Personalizado->addTab(w, titulo);
    };
    pagina(ts_Farmacia, "ts_Farmacia", QStringLiteral("Farmácia"));
    pagina(ts_Campos, "ts_Campos", QStringLiteral("Campos"));
    pagina(ts_caracterizacao, "ts_caracterizacao", QStringLiteral("Caracterização"));
    // The columns shown here are not fixed in the code. The panel is set up from the ClienteTP
    // dataset at each load.
    rvClienteTP = new TZRecordViewPanel(ts_Campos);
    nomeia(rvClienteTP, "rvClienteTP");
    (new QVBoxLayout(ts_Campos))->addWidget(rvClienteTP);
    gradeComBarra(tsBonus, tbBonus, "tbBonus", grBonus, "grBonus", m_dm->qrBonus);
    gradeComBarra(tsAcordos, tbAcordos, "tbAcordos", grAcordos, "grAcordos", m_dm->qrDesCon);
    auto* lCs = new QVBoxLayout(tsCreditScore);
    lCs->addWidget(caixa(DBEDICRE, "DBEDICRE", QStringLiteral("Crédito definido manualmente"), tsCreditScore));
    lCs->addWidget(grade(grSugestoes, "grSugestoes", m_dm->qrSugestoes, tsCreditScore));
    (new QVBoxLayout(tsMeuCodigo))->addWidget(grade(grMeuCodigo, "grMeuCodigo", m_dm->qr_clixfil, tsMeuCodigo));
}

void TfrmParceiro::VinculaCamposCliente()
{
    // Bound edits of the partner row and of its current address.
    TZQuery* cli = m_dm->Clientes;
    // Ties each edit to a column of the partner row. The pointers must already be set, which is
    // why MontaTela calls this after the builders. The read-only edits of the history summary are
    // in the list as well: the binding is what shows their values.
    const QList<QPair<QLineEdit*, const char*>> editsCliente{
        {DBCODCRC, "CODCRC"},   {DBNOMCLI, "NOMCLI"},   {DBULTNOM, "ULTNOM"}, {DBNOMTRA, "NOMTRA"},     {DBNUMDOC, "NUMDOC"},
        {DBINSEST, "INSEST"},   {DBID_ORG, "ID_ORG"}, {DBID_EST, "ID_EST"},     {DBID_DAT, "ID_DAT"},
        {DBDATNAS, "DATNAS"},   {DBCODEXT, "CODEXT"},
        {DBDATA01, "DATA01"},   {DBDATA02, "DATA02"}, {DBDATA03, "DATA03"},     {DBLIMCHE, "LIMCHE"},
        {DBVALOR1, "VALOR1"},   {DBVALLIM, "VALLIM"}, {DBCODNAE, "CODNAE"},     {DBPP_INI, "PP_INI"},
        {DBPP_FIM, "PP_FIM"},   {DBDESCON, "DESCON"}, {DBCONJUGCli, "CONJUG"}, {DBDOCCON, "DOCCON"},
        {DBNASCONCli, "NASCON"}, {DBDDTCON, "DDTCON"}, {DBTELCON, "TELCON"},   {DBE_MCON, "E_MCON"},
        {DBDDCCON, "DDCCON"},   {DBCELCON, "CELCON"},
        {DBFILCON, "FILCON"},   {DBCODCON, "CODCON"},   {DBCOD_RNTC, "COD_RNTC"}, {dt_DATCRE, "DATCRE"},
        {edTOTPAR, "TOTPAR"},   {edTOTATR, "TOTATR"},   {edMAIATR, "MAIATR"}, {edMEDATR, "MEDATR"},
        {edULTCOM, "ULTCOMFORMAT"}, {DBE_MFIN, "E_MFIN"}, {DBCODCUS, "CODCUS"}, {ed_SUFRAMA, "SUFRAM"},
        {ed_PercVendPrinc, "PERVDD"}, {DBSpinEditCMSIND, "CMSIND"}, {DBPARPED, "PARPED"}, {DBPREENT, "PREENT"},
        {DBPRIPAR, "PRIPAR"}, {DBPERIOD, "PERIOD"}};
    for (const auto& [e, campo] : editsCliente)
        VinculaCampo(e, cli, QString::fromLatin1(campo));
    VinculaCampo(DBOBSERV, cli, QStringLiteral("OBSERV"));
    VinculaCampo(DBOBSFOR, cli, QStringLiteral("OBSFOR"));

    // One table serves both directions: MostraCliente uses it to select the item matching the
    // field, and the loop below uses it to write the chosen item back. Adding a combo here is
    // enough for both.
    s_combos[this] = {{DBCODSEX, "CODSEX"}, {DBPOREMP, "POREMP"}, {DBTIPEMP, "TIPEMP"}, {DBTIPDOC, "TIPDOC"},
                      {DBCODPAI, "CODPAI"}, {cb_TipoEntidade, "DETTIP"}, {DBISENTO, "ISENTO"}, {DBSEXCON, "SEXCON"},
                      {DBCATEG1, "CATEG1"}, {DBCATEG2, "CATEG2"}, {DBCATEG3, "CATEG3"}, {DBTIPDES, "TIPDES"},
                      {db_ClienteDenegado, "DENEGA"}, {DBDEPART, "DEPART"}, {DBClassesIndicador[0], "CLASS1"},
                      {DBClassesIndicador[1], "CLASS2"}, {DBClassesIndicador[2], "CLASS3"}, {DBClassesIndicador[3], "CLASS4"},
                      {DBCODFRE, "CODFRE"}, {DBCODFRE_ENC, "CODFRE_ENC"}};
    s_marcas[this] = {{DBENTISE, "ENTISE"}, {DBNAODIV, "NAODIV"}, {DBISECHE, "ISECHE"}, {DBATUCUS, "ATUCUS"},
                      {DBUSAREF, "USAREF"}, {DBPP_FLG, "PP_FLG"}, {DBEDICRE, "EDICRE"},
                      {ck_pedele, "PEDELE"}, {DB_REGESP, "REGESP"}, {cb_CobSpc, "NAOSPC"}, {DBICM_CF, "ICM_CF"},
                      {DBCALL_C, "CALL_C"}, {DBSIMPLE, "SIMPLE"}};
    for (const ComboCampo& c : s_combos[this]) {
        const char* campo = c.campo;
        QComboBox* combo = c.combo;
        // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
        // showing a partner does not write to its row. The lambda keeps the column name as a
        // pointer; it points to a string literal and stays valid.
        connect(combo, &QComboBox::activated, this, [this, campo, combo] {
            if (!m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
                return;
            // An item without data, such as a blank choice, clears the field to null instead of
            // storing an empty text.
            const QString v = combo->currentData().toString();
            Grava(campo, v.isEmpty() ? QVariant() : QVariant(v));
        });
    }
    for (const MarcaCampo& m : s_marcas[this]) {
        const char* campo = m.campo;
        QCheckBox* k = m.caixa;
        // The clicked signal is not sent by setChecked. Code that ticks one of these boxes
        // therefore has to write the field itself, as the entity rules do with DBENTISE and
        // ENTISE.
        connect(k, &QCheckBox::clicked, this, [this, campo, k] {
            if (m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty())
                Grava(campo, k->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
        });
    }
}

void TfrmParceiro::LigaRegrasTela()
{
    // Rules bound to controls.
    connect(EditCodigo, &QLineEdit::editingFinished, this, [this] {
        // Leaving the code loads the partner. The signal also arrives when the load itself moves
        // the focus away or disables the edit, and when the window is closing; the two flags keep
        // those from starting another load.
        if (!m_editando && !m_fechando)
            EditCodigoExit();
    });
    connect(btnBusca, &QPushButton::clicked, this, [this] { btnBuscaClick(); });
    connect(BtnNovo, &QPushButton::clicked, this, [this] { BtnNovoClick(); });
    connect(btnDesfaz, &QPushButton::clicked, this, [this] { btnDesfazClick(); });
    connect(btHistorico, &QPushButton::clicked, this, [this] { btHistoricoClick(); });
    LigaAbaEnderecos();
    // Connected after the tabs exist, and silenced with a signal blocker where the code changes
    // the tab itself, so the gate normally runs for a tab the user picked.
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) { FicharioChange(i); });
    connect(DBFLGTIP, &QComboBox::activated, this, [this] {
        // The close-up rule first: it compares the choice with the stored FLGTIP, clears the
        // spouse data if it changed and writes the new type. The change rule ends by showing the
        // stored row, so run first it would put the combo back to the old type.
        DBFLGTIPCloseUp();
        DBFLGTIPChange();
    });
    connect(DBESTCIV, &QComboBox::activated, this, [this] {
        // The same order as for the person type, for the same reason: ESTCIV has to be written
        // before DBESTCIVChange shows the row again. During a load the flag is false and the
        // change rule waits.
        DBESTCIVCloseUp();
        if (m_regraEstadoCivil)
            DBESTCIVChange();
    });
    connect(DBPOREMP, &QComboBox::activated, this, [this] {
        // The company size runs the marital-status rule too; that rule returns at once unless the
        // partner is a natural person.
        PosicionaPainelConjuge();
        if (m_regraEstadoCivil)
            DBESTCIVChange();
    });
    connect(cb_TipoEntidade, &QComboBox::activated, this, [this] { cb_TipoEntidadeCloseUp(); });
    connect(DBCODPAI, &QComboBox::activated, this, [this] { DBCODPAIExit(); });
    connect(DBNAODIV, &QCheckBox::clicked, this, [this] { DBNAODIVClick(); });
    // Both boxes share one rule, which looks only at DBNAODIV; a click on DBISECHE just applies
    // the cheque-limit state again.
    connect(DBISECHE, &QCheckBox::clicked, this, [this] { DBNAODIVClick(); });
    // Lets the data module tick the box when it learns that the partner is a customer. The lambda
    // holds this window, so the destructor has to take it out again.
    m_dm->DefineCaixaCliente = [this](bool cliente) {
        const QSignalBlocker b(ck_Cliente);
        ck_Cliente->setChecked(cliente);
    };

    // Keys: the window previews them; the name edits trim on enter and exit.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------
// Small helpers

QString TfrmParceiro::Campo(const char* nome) const
{
    TZQuery* c = m_dm->Clientes;
    // An empty text can mean a null field, an unknown column or no partner at all. Rules that must
    // tell these apart have to ask the dataset. On the other hand the callers can compare the
    // result without checking first that a row is loaded.
    if (!c->Active() || c->IsEmpty())
        return QString();
    TZField* f = c->FindField(QString::fromLatin1(nome));
    return f ? f->AsString() : QString();
}

void TfrmParceiro::EditaCliente()
{
    TZQuery* c = m_dm->Clientes;
    // Only a row at rest is put in edit. A row being inserted or already edited is left in its
    // state, and with no row nothing happens, so the method can be called before each write.
    if (c->Active() && c->State() == TZDataSetState::dsBrowse && !c->IsEmpty())
        c->Edit();
}

void TfrmParceiro::Grava(const char* campo, const QVariant& valor)
{
    TZQuery* c = m_dm->Clientes;
    // Without a loaded partner the write is dropped silently, which lets the screen rules run on
    // an empty window.
    if (!c->Active() || c->IsEmpty())
        return;
    EditaCliente();
    TZField& f = c->FieldByName(QString::fromLatin1(campo));
    // The value is set only when it differs, so that writing the same value does not mark the row
    // as modified and cause a question about unsaved changes. With 'T' stored, writing 'T' puts
    // the row in edit but leaves it unmodified. The second test tells a null field from an empty
    // or zero value.
    if (f.Value() != valor || f.IsNull() != !valor.isValid())
        f.SetValue(valor);
}

QString TfrmParceiro::FlgTipCombo() const { return DBFLGTIP->currentData().toString(); }
QString TfrmParceiro::EstCivCombo() const { return DBESTCIV->currentData().toString(); }

void TfrmParceiro::MostraCliente()
{
    // With no partner the combos are left without a selection and the boxes unticked, rather than
    // keeping what the previous one had.
    const bool tem = m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty();
    const auto mostraCombo = [&](QComboBox* c, const QString& valor) {
        const QSignalBlocker b(c);
        // A stored code that is not in the list gives index -1, a blank combo. The field keeps its
        // value, because nothing is written from here.
        c->setCurrentIndex(tem ? c->findData(valor) : -1);
    };
    for (const ComboCampo& c : s_combos.value(this))
        mostraCombo(c.combo, Campo(c.campo));
    for (const MarcaCampo& m : s_marcas.value(this)) {
        // Blocked so that no rule attached to the box takes the display for a change by the user.
        const QSignalBlocker b(m.caixa);
        m.caixa->setChecked(tem && Campo(m.campo) == QLatin1String("T"));
    }
    QString tipo = Campo("FLGTIP");
    // The type of a branch is added to the list only when such a partner is shown, so it is not on
    // offer to other windows. The findData test keeps a second load from adding it twice.
    if (tipo == QLatin1String("5") && DBFLGTIP->findData(tipo) < 0) {
        const QSignalBlocker b(DBFLGTIP);
        DBFLGTIP->addItem(QStringLiteral("Filial"), QStringLiteral("5"));
    }
    // Person type and marital status are outside the table because their choices are written by
    // rules that also clean up other fields.
    mostraCombo(DBFLGTIP, tipo);
    mostraCombo(DBESTCIV, Campo("ESTCIV"));
}

void TfrmParceiro::VoltaIdentificacao(const QString& mensagem)
{
    {
        // Used by the gates to send the user back from a tab. The blocker keeps this change from
        // running FicharioChange a second time, and it ends before the message opens.
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(tsIdentificacao);
    }
    if (!mensagem.isEmpty())
        MostraMensagem(mensagem, TituloPermissao, 1);
}

bool TfrmParceiro::SomenteDigitos(QObject* o) const
{
    // The list goes by object name, so renaming a control here or in its builder removes the
    // restriction without an error. eventFilter uses it to refuse non-digits while typing; pasted
    // text does not pass through it.
    static const char* const nomes[] = {"DBNUMDOC", "DBCODCEPCLI", "DBNUMFON", "DBNUMCEL", "DBDDTCON",
                                        "DBTELCON", "DBDOCCON", "DBFILCON", "DBCODCON", "DBNUMDOCEND", "DBCODLOGCli",
                                        "DBDDCCON", "DBCELCON"};
    for (const char* n : nomes)
        if (o->objectName() == QLatin1String(n))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Creation, show, layout

void TfrmParceiro::Criacao()
{
    // 1. "&Protege" hidden for an MDI child, which this window always is.
    btnProtege->hide();
    // Leaves room at the left of the bar, set once because the window has no other toolbar layout.
    tbBotoes->setContentsMargins(55, 0, 0, 0);
    // 2. Entity type hidden.
    lb_TipoEntidade->hide();
    cb_TipoEntidade->hide();
    DBENTISE->hide();
    // 3. Deleted-key lists empty, not editing.
    m_limitesApagados.clear();
    // The two lists gather keys of rows removed on the screen; they belong to one partner and are
    // emptied again at the start of each load.
    m_itensApagados.clear();
    m_editando = false;
    m_usuarioMarcado = false;
    // 4. Fidelity levels with their pictures (a failure reading them is told there).
    PreencheComboIMG();
    // 5. Lists.
    try {
        // Opens the lists the window depends on. A failure here ends the creation, since the rest
        // of the screen would work on closed datasets.
        m_dm->AbreListas();
    } catch (const Exception& e) {
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        // This still runs inside the constructor, so the window cannot be closed yet; the zero
        // timer closes it once the event loop runs. The flag set first makes showEvent skip
        // Mostra, keeps the code edit from loading a partner and lets closeEvent pass without
        // asking.
        m_fechando = true;
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // 6. Data controls disabled until a partner is loaded.
    HabilitaPainel(pnPrincipal, 0);
    // 7. Credit score.
    m_creditScore = m_dm->ConfigTexto(QStringLiteral("CREDIT_SCORE")) == QLatin1String("T");
    // The configured value is kept in m_creditScore for the life of the window. Besides the tab,
    // it decides in AbreClienteExistente whether a stored EDICRE is respected or replaced.
    Fichario->setTabVisible(Fichario->indexOf(tsCreditScore), m_creditScore);
    // 8. Main-address list.
    if (!m_dm->vtEnderecoPrincipal->Active())
        m_dm->vtEnderecoPrincipal->Open();
}

void TfrmParceiro::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show prepares the screen. Being minimised and restored, or shown again, must
    // not reset a partner under edit, and a window whose creation failed is not prepared at all.
    if (m_mostrada || m_fechando)
        return;
    // Set before the call, because Mostra may open dialogs and load a partner, and a show event
    // arriving meanwhile must not start it again.
    m_mostrada = true;
    Mostra();
}

void TfrmParceiro::LePermissoes()
{
    // Read together on the first show and kept. FicharioChange relies on the kept values of 157,
    // 158, 159 and 193, while the other permissions it needs are asked for at the moment of use.
    m_p148 = TemPermissao(148);
    m_p155 = TemPermissao(155);
    m_p156 = TemPermissao(156);
    m_p157 = TemPermissao(157);
    m_p158 = TemPermissao(158);
    m_p159 = TemPermissao(159);
    m_p160 = TemPermissao(160);
    m_p164 = TemPermissao(164);
    m_p193 = TemPermissao(193);
    m_p393 = TemPermissao(393);
}

// Runs once, on the first show. The domain combos are filled before a preselected partner is
// loaded, because MostraCliente selects items by their data and would find nothing in empty lists.
// A partner loaded here leaves the window in edit mode, which the end of the method respects.
void TfrmParceiro::Mostra()
{
    // 2. No validation document remembered.
    m_docValidacao.clear();
    // 3. Domain lists.
    PreencheComboDominio(cb_TipoEntidade, 119);
    // The item data of this combo is the branch code used as the first half of the partner's key.
    PreencheComboDominio(EditFilial, 31);
    PreencheComboDominio(DBTIPDOC, 36);
    PreencheComboDominio(cbPP_USU, 39);
    PreencheComboDominio(DBCODPAI, 99);
    PreencheComboDominio(DBCODPAI_END, 99);
    PreencheComboDominio(DBCATEG1, 23);
    PreencheComboDominio(DBCATEG2, 25);
    PreencheComboDominio(DBCATEG3, 26);
    PreencheComboDominio(cbPortador, 62);
    PreencheComboDominio(DBTIPDES, 51);
    PreencheComboDominio(DBDEPART, 4);
    for (int i = 0; i < 4; ++i)
        PreencheComboDominio(DBClassesIndicador[i], i);
    PreencheComboDominio(DBCODFRE, 129);
    PreencheComboDominio(DBCODFRE_ENC, 129);
    // Brazil is only the initial choice on an empty screen. The load shows the stored country, and
    // a new partner gets its own in BtnNovoClick.
    DBCODPAI->setCurrentIndex(DBCODPAI->findData(Brasil));
    DBCODPAI_END->setCurrentIndex(DBCODPAI_END->findData(Brasil));
    // 4. Current branch.
    EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
    // 5. Return-mail marks.
    PreencheComboAR();
    // 6. Preselected partner.
    if (ObtemFilialParceiroSelecionado() == QLatin1String("NEW") && ObtemCodigoParceiroSelecionado() == QLatin1String("NEW")) {
        // The pair "NEW", "NEW" asks for a new partner instead of naming one. The selection is
        // cleared before acting on it, so that it is not carried out again by another window, and
        // the test for a stored key below then fails as it should.
        DefineParceiroSelecionado(QString(), QString());
        BtnNovoClick();
    }
    if (!ObtemFilialParceiroSelecionado().isEmpty() && !ObtemCodigoParceiroSelecionado().isEmpty()) {
        // The key is copied before the selection is cleared, since the functions read the
        // selection itself.
        const QString filial = ObtemFilialParceiroSelecionado();
        const QString codigo = ObtemCodigoParceiroSelecionado();
        DefineParceiroSelecionado(QString(), QString());
        int i = EditFilial->findData(filial);
        // A branch that is not in the domain list is added with its code as text. Without it the
        // combo would have no selection, and LeCliente would search with an empty branch.
        if (i < 0) {
            EditFilial->addItem(filial, filial);
            i = EditFilial->count() - 1;
        }
        EditFilial->setCurrentIndex(i);
        EditCodigo->setText(codigo.trimmed());
        // Setting the text does not send the signal of a finished edit, so the exit rule is called
        // here to load the partner.
        EditCodigoExit();
    }
    // 7. Top left of the work area, panels centred.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(0, 0);
    Centraliza();
    // 8. Permissions; the deactivation menu is built by the deactivation.
    LePermissoes();
    lb_Desativa->clear();
    PreencheMotivosInativacao();
    // 10. Linked partner, alternative code, categories.
    const bool pode = PodeAlterarParceiro();
    // The permission decides together with the right to change this particular partner, which is
    // why these lines come after the possible load above.
    gbVinculo->setEnabled(m_p155 && pode);
    gbCodExt->setEnabled(m_p156 && pode);
    Pinta(DBFILVIN, gbCodExt->isEnabled() ? QPalette::Base : QPalette::Button);
    Pinta(DBCODVIN, gbCodExt->isEnabled() ? QPalette::Base : QPalette::Button);
    gbCategorias->setEnabled(m_p160 && pode);
    // 11. Own codes only with the pharmacy vertical.
    Fichario->setTabVisible(Fichario->indexOf(tsMeuCodigo), FarmaciaAtiva);
    // 12. Spouse panel.
    PosicionaPainelConjuge();
    // 14. Permission 1.
    lb_aviso->setVisible(!TemPermissao(1));
    if (!TemPermissao(1))
        BtnNovo->setEnabled(false);
    // 15. Credit references follow permission 370 (their tab is built with them).
    // 16. Print after save, with the templates of the save menu read again.
    m_imprimir = true;
    PopupMenuPrincipal->AtualizaItens();
    // A partner loaded in the step above is already in edit mode; putting the window back into key
    // selection would lock it with its data on the screen.
    if (!m_editando)
        DefineEdicao(false);
    AjustaEstadoFichas(!BtnNovo->isEnabled());
    PreparaComplementos();
}

void TfrmParceiro::Centraliza()
{
    for (QWidget* w : {pnIdentificacao, pnFinanceiro}) {
        QWidget* pai = w->parentWidget();
        if (!pai)
            continue;
        // The free space is halved on each side: a page of 1000 x 700 around a panel of 800 x 600
        // moves the panel to 100, 50. A panel that does not fit in one of the directions keeps its
        // place, since it would otherwise start outside the page.
        const QSize d = pai->size() - w->sizeHint();
        if (d.width() > 0 && d.height() > 0)
            w->move(d.width() / 2, d.height() / 2);
    }
}

void TfrmParceiro::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Laying out the group again can undo the horizontal offset given by PosicionaPainelConjuge,
    // so it is applied once more.
    PosicionaPainelConjuge();
}

void TfrmParceiro::PosicionaPainelConjuge()
{
    // Decided from the combos, not from the stored fields, so it already answers to a choice that
    // has not been written yet.
    const bool visivel = GrupoCodigoConjugeVisivel(EstCivCombo(), FlgTipCombo());
    gbCodConjuge->setVisible(visivel);
    // The panel moves to x = 152 to make room for the key group and back to 80 when that is
    // hidden; the vertical position stays.
    pnConjuge->move(visivel ? 152 : 80, pnConjuge->y());
}

// ---------------------------------------------------------------------------------------
// States

bool TfrmParceiro::PodeAlterarParceiro()
{
    TZQuery* c = m_dm->Clientes;
    TZQuery* cfg = m_dm->Cfg;
    // With no partner or no configuration row there is nothing to compare, and the answer is yes.
    // The rules can therefore call this before a load.
    if (!c->Active() || c->IsEmpty() || !cfg->Active() || cfg->IsEmpty())
        return true;
    // The restriction covers one partner, whose key is held in VC_FILCLI and VC_CODCLI. If either
    // half differs, the partner is an ordinary one and may be changed.
    if (Campo("FILCLI") != cfg->FieldByName(QStringLiteral("VC_FILCLI")).AsString()
        || Campo("CODCLI") != cfg->FieldByName(QStringLiteral("VC_CODCLI")).AsString())
        return true;
    // Reached only by that configured partner, which needs permission 222.
    return TemPermissao(222);
}

// Switches between choosing a key (false) and editing a partner (true). It sets the broad states;
// the gate of each tab and the branch rule refine them afterwards, so they have to be called after
// it and not before.
void TfrmParceiro::DefineEdicao(bool editando)
{
    // Set before any control changes state: disabling the code edit and moving the focus end its
    // editing, and the handler loads a partner unless this flag is already true.
    m_editando = editando;
    const bool p = editando && PodeAlterarParceiro();
    HabilitaPainel(pnPrincipal, p ? 1 : 0);
    // A fresh edit starts with the ordinary permission for the current account, 45.
    if (p)
        m_permissaoCC = 45;
    // These follow the edit mode alone, not the right to change the partner. Undo in particular
    // has to work for a partner that is only being looked at, because it is the way back to
    // choosing a key.
    for (QWidget* w : QList<QWidget*>{grParentes, DBDATA01, DBDATA02, DBDATA03, lbDATA01, lbDATA02, lbDATA03,
                                      DBOBSERV, btIncluiContato, btExcluiContato, btnDesfaz, OkBtn, btHistorico})
        w->setEnabled(editando);
    // The mirror image of the list above: while a partner is open the key cannot be changed, and
    // another partner cannot be searched for or created.
    for (QWidget* w : QList<QWidget*>{EditFilial, EditCodigo, btnBusca, BtnNovo})
        w->setEnabled(!editando);
    // The loop has just enabled the button for key selection, so the missing permission is applied
    // after it.
    if (!editando && !TemPermissao(1))
        BtnNovo->setEnabled(false);
    btDesativa->setEnabled(editando && TemPermissao(148));
    if (!editando) {
        EditFilial->setFocus();
        // The vehicles are closed when the partner is left; CarregaIdentificacao opens them again
        // for the next one.
        m_dm->Veiculo->Close();
    } else {
        DBNOMCLI->setFocus();
    }
    // The cheque limit can be typed only while its box is ticked. The box is read here, so the
    // partner has to be shown before this method is called, as CarregaAbasCliente does.
    const bool cheque = DBNAODIV->isChecked();
    DBLIMCHE->setReadOnly(!cheque);
    HabilitaContaCorrente(editando && TemPermissao(m_permissaoCC));
}

// Locks the window for the branch's own partner record, code "0", or undoes that lock. With the
// lock on, a user with the right to change the partner still gets the CNAE code and, depending on
// the configuration, the credit limit. The widgets locked one by one are remembered in
// m_bloqueadosFilial so that the undo touches only those.
void TfrmParceiro::DefineParceiroFilial(bool filial)
{
    if (filial) {
        if (DBFLGTIP->findData(QStringLiteral("5")) < 0)
            DBFLGTIP->addItem(QStringLiteral("Filial"), QStringLiteral("5"));
        // The type is set by the program here and written on the next line, so the combo must not
        // report it as a choice.
        const QSignalBlocker b(DBFLGTIP);
        DBFLGTIP->setCurrentIndex(DBFLGTIP->findData(QStringLiteral("5")));
        Grava("FLGTIP", 5);
    }
    // Whole pages are disabled rather than single controls; their children follow without losing
    // their own state, which returns when the page is enabled again.
    for (QWidget* w : QList<QWidget*>{tsIdentificacao, tsEnderecos, tsFinanceiro, pcSPC, pnNome, tsCreditScore,
                                      gbConjuge, gbLimite})
        w->setEnabled(!filial);
    btDesativa->setEnabled(!filial && m_editando && TemPermissao(148));
    // The controls of the identification panel kept locked while the credit limit and the
    // CNAE stay open for the branch itself.
    if (!filial) {
        // Controls go back to enabled only in edit mode and with the right to change the partner.
        // The list holds QPointers, which turn null when a widget is destroyed, hence the test in
        // the loop.
        const bool pode = m_editando && PodeAlterarParceiro();
        for (const QPointer<QWidget>& w : m_bloqueadosFilial)
            if (w)
                w->setEnabled(pode);
        m_bloqueadosFilial.clear();
    }
    for (QWidget* w : pnPrincipal->findChildren<QWidget*>()) {
        // Only controls with a text or list background are painted. The colour follows the
        // effective state, so a control inside a disabled page counts as disabled too.
        if (!(qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w)
              || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)))
            continue;
        if (filial && !w->isEnabled())
            Pinta(w, QPalette::Button);
        else if (w->isEnabled())
            Pinta(w, QPalette::Base);
    }
    // A partner the user may not change keeps its data controls locked.
    if (!filial && !(m_editando && PodeAlterarParceiro()))
        for (QWidget* w : pnPrincipal->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w)
                || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTextEdit*>(w))
                w->setEnabled(false);
    if (filial && PodeAlterarParceiro()) {
        // The limit is opened for the branch only when the configuration LIMCREDITO_SOMALIM is
        // 'F'. Any other value, empty included, leaves it locked.
        const bool limite = m_dm->ConfigTexto(QStringLiteral("LIMCREDITO_SOMALIM")) == QLatin1String("F");
        // The page has to be enabled before the loop: isEnabled also looks at the parents, so
        // inside a disabled page each child would look locked and be skipped.
        tsIdentificacao->setEnabled(true);
        for (QWidget* w : pnIdentificacao->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Controls that were already disabled are not put in the list, so undoing the lock
            // later does not enable something that another rule had closed. Only the direct
            // children are visited; what lies inside a group follows the group.
            if (w == btCNAE || w == DBCODNAE || (w == gbLimite && limite) || !w->isEnabled())
                continue;
            w->setEnabled(false);
            m_bloqueadosFilial << w;
        }
        gbLimite->setEnabled(limite);
        // The loop above may have left the group usable while the edits had been painted or
        // disabled by earlier steps, so state and colour are set together here.
        for (QWidget* w : QList<QWidget*>{DBVALOR1, DBVALLIM}) {
            w->setEnabled(limite);
            Pinta(w, limite ? QPalette::Base : QPalette::Button);
        }
        btCNAE->setEnabled(true);
        DBCODNAE->setEnabled(true);
        Pinta(DBCODNAE, QPalette::Base);
    }
}

// ---------------------------------------------------------------------------------------
// Load

void TfrmParceiro::LeCliente(bool novo)
{
    // A partner under edit is not replaced; it has to be saved or undone first.
    if (m_editando)
        return;
    // Both halves of the key are taken before the load begins, because the steps below change
    // controls and the focus.
    const QString filial = EditFilial->currentData().toString();
    const QString codigo = CodigoParceiroArmazenado(EditCodigo->text());
    m_carregando = true;
    // The destructor of this local object restores the flags on each way out, including the early
    // return for an unknown code and an exception from a dataset. Otherwise the marital-status
    // rule would stay switched off for the rest of the window's life.
    struct Fim {
        TfrmParceiro* f;
        ~Fim()
        {
            f->m_carregando = false;
            f->m_regraEstadoCivil = true;
        }
    } fim{this};
    IniciaCarga(); // 1, 2
    if (novo)
        IniciaNovoCliente(filial, codigo); // 3
    else if (!AbreClienteExistente(filial, codigo)) // 4
        return;
    // 5. (the lookups follow the datasets they show)
    CarregaIdentificacao(filial, codigo); // 6 to 10
    // The addresses have to be open before CarregaAbasCliente, which decides between the Brazilian
    // and the foreign form from the current address.
    CarregaEnderecosContatos();          // 11 to 16
    CarregaAbasCliente();                // 17 to 25
    AjustaTelaCarregada();               // 26 to 36
}

void TfrmParceiro::IniciaCarga()
{
    TdmParceiro* dm = m_dm;
    // 1.
    m_limitesApagados.clear();
    m_itensApagados.clear();
    // Pending removals and transfers belong to the partner they were made for; kept, they would be
    // carried over to the next one.
    m_placasTransferidas.clear();
    m_caracterizacaoCarregada = false;
    // The frames hold the previous partner until they load this one.
    m_caracterizacaoEmUso = m_caracterizacaoEndEmUso = false;
    // The configuration is read again for each partner, so a setting changed meanwhile holds from
    // the next load without reopening the window.
    dm->Cfg->Close();
    dm->Cfg->Open();
    // Cleared for both kinds of load; IniciaNovoCliente sets it again right after this method.
    m_novo = false;
    // 2. The marital-status change rule waits for the end of the load.
    m_regraEstadoCivil = false;
}

// A new partner: the row inserted with the key and the defaults of a new record.
void TfrmParceiro::IniciaNovoCliente(const QString& filial, const QString& codigo)
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    // 3.
    m_novo = true;
    m_nomeUnido = false;
    // Opens the dataset on the new key so that there is something to insert into. The result is
    // not tested, since the code is not expected to exist.
    dm->AbreCliente(filial, codigo);
    cli->Insert();
    const auto f = [cli](const char* n) -> TZField& { return cli->FieldByName(QString::fromLatin1(n)); };
    // The defaults are set on the fields directly. The row is already being inserted, so the edit
    // handling of Grava is not needed.
    f("FILCLI").SetValue(filial);
    f("CODCLI").SetValue(codigo);
    f("EDICRE").SetValue(dm->ValorEdicaoCredito());
    f("SIGNAT").SetValue(2);
    f("DATOPE").SetValue(ObtemDataHoraServidor());
    f("CODSEX").SetValue(0);
    f("FLGTIP").SetValue(0);
    // Single, not undefined: a natural person may not have marital status 0, see DBESTCIVChange.
    f("ESTCIV").SetValue(1);
    f("CALL_C").SetValue(QStringLiteral("F"));
    const QString impCf = dm->ConfigTexto(QStringLiteral("IMP_CF_NF"));
    // The configuration gives the default, and an unset one counts as 'F'.
    f("ICM_CF").SetValue(impCf.isEmpty() ? QStringLiteral("F") : impCf);
    f("GLOBAL").SetValue(QStringLiteral("I"));
    f("SIMPLE").SetValue(QStringLiteral("F"));
    f("ISECHE").SetValue(QStringLiteral("F"));
    f("NAOSPC").SetValue(QStringLiteral("F"));
    f("SEXCON").SetValue(0);
    f("REPASE").SetValue(0);
    f("DENEGA").SetValue(1);
    // The document accepted by the validation dialog, or an empty text when the configuration does
    // not ask for one; BtnNovoClick clears it before each new partner.
    f("NUMDOC").SetValue(m_docValidacao);
    // Replaces the type 0 set above with the one derived from the document.
    f("FLGTIP").SetValue(TipoPessoaPorDocumento(m_docValidacao, 0));
    m_papeis.clear();
}

// A partner that exists: the row opened and its defaults; false when the code does not exist.
bool TfrmParceiro::AbreClienteExistente(const QString& filial, const QString& codigo)
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    // 4.
    m_nomeUnido = false;
    // Returning false leaves the window in key selection, because DefineEdicao(true) is not
    // reached, and the user can type another code.
    if (!dm->AbreCliente(filial, codigo)) {
        MostraMensagem(QStringLiteral("Código não existe!"), QStringLiteral("Aviso"), 1);
        return false;
    }
    // 4.1
    lb_spc->setVisible(dm->RegistrosSpcAbertos(filial, codigo) > 0);
    // 4.2
    const auto nulo = [&](const char* n) { return cli->FieldByName(QString::fromLatin1(n)).IsNull(); };
    // Without the credit score the stored value is overwritten by the configured one at each load;
    // with it, only a null is filled.
    if (nulo("EDICRE") || !m_creditScore)
        Grava("EDICRE", dm->ValorEdicaoCredito());
    if (nulo("GLOBAL"))
        Grava("GLOBAL", QStringLiteral("I"));
    // Older or imported rows may have nulls in these columns, and the boxes and rules compare with
    // 'T' and 'F', so a null becomes 'F'.
    for (const char* n : {"SIMPLE", "ISECHE", "NAOSPC"})
        if (nulo(n))
            Grava(n, QStringLiteral("F"));
    // 4.3
    const QString pedele = Campo("PEDELE");
    // Using the supplier's reference is open only when PEDELE holds a value other than 'F'.
    DBUSAREF->setEnabled(!pedele.isEmpty() && pedele != QLatin1String("F") && PodeAlterarParceiro());
    // 4.4
    const QString tipdoc = Campo("TIPDOC").trimmed().toUpper();
    // The issuing body, state and date exist only for an identity document. The stored type is
    // compared without blanks and in capitals, so "rg " counts as RG.
    const bool identidade = tipdoc == QLatin1String("ID") || tipdoc == QLatin1String("RG");
    for (QWidget* w : QList<QWidget*>{DBID_ORG, DBID_EST, DBID_DAT, lbID_ORG, lbID_EST, lbID_DAT})
        w->setVisible(identidade);
    return true;
}

// The roles, the link names, the number formats, the SPC row and the return-mail marks.
void TfrmParceiro::CarregaIdentificacao(const QString& filial, const QString& codigo)
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    // 6.
    EditaCliente();
    // The roles come from a table of their own, not from the partner row.
    CarregaPapeis();
    // 7.
    dm->Reabre(dm->Veiculo);
    // Looks up the name for a key held in two columns of the partner, shows it and keeps the
    // joined key it was read for. An unknown or empty key leaves the name blank. The same steps
    // serve the linked partner, the referrer and the guarantor.
    const auto nomeDe = [&](TZQuery* q, const char* fil, const char* cod, QLineEdit* destino, QString& chave) {
        q->Close();
        q->ParamByName(QStringLiteral("FILCLI")).SetValue(Campo(fil));
        q->ParamByName(QStringLiteral("CODCLI")).SetValue(Campo(cod));
        q->Open();
        destino->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString().trimmed());
        chave = Campo(fil) + Campo(cod);
    };
    nomeDe(dm->Parceiros, "FILVIN", "CODVIN", DBNOMVIN, m_chaveVinculo);
    nomeDe(dm->qrIndica, "FILGUI", "CODGUI", DBNOMGUI, m_chaveIndicador);
    nomeDe(dm->qrFiador, "FILFIA", "CODFIA", DBNOMFIA, m_chaveFiador);
    // 8.
    const QList<std::tuple<const char*, int, int>> formatos{{"MEDATR", 10, 2}, {"PERVDD", 5, 2}, {"CMSIND", 5, 2},
                                                            {"LIMCHE", 12, 2}, {"DESCON", 5, 2}, {"MAXBON", 12, 2}};
    // The two numbers are the digits and the decimals of each column; the decimals are passed
    // twice, so the number of places is the same in both settings.
    for (const auto& [campo, digitos, decimais] : formatos)
        ConfiguraCampoNumerico(&cli->FieldByName(QString::fromLatin1(campo)), digitos, decimais, false, decimais);
    // 9.
    dm->Reabre(dm->SPC);
    for (const char* c : {"SALBAC", "SALBAS", "ALUFIN", "VLRRED"})
        ConfiguraCampoNumerico(&dm->SPC->FieldByName(QString::fromLatin1(c)), 10, 2, false, 2);
    // One row of credit-protection data goes with each partner. If there is none, it is inserted
    // with the partner's key; otherwise it is put in edit. Either way the controls of the tab and
    // the month boxes have a row to write to.
    if (dm->SPC->IsEmpty()) {
        dm->SPC->Insert();
        dm->SPC->FieldByName(QStringLiteral("FILCLI")).SetValue(filial);
        dm->SPC->FieldByName(QStringLiteral("CODCLI")).SetValue(codigo);
    } else {
        dm->SPC->Edit();
    }
    // Called after the row exists, because it reads the month counters from it.
    MostraTemposSpc();
    // 10.
    PreencheComboAR();
}

// Addresses, contacts, EDI rows, plan and seller keys, the user box.
void TfrmParceiro::CarregaEnderecosContatos()
{
    TdmParceiro* dm = m_dm;
    // 11. Addresses and the counter of the current branch.
    dm->Reabre(dm->Enderecos);
    // Starts at 1, the number in use when the partner has no address of the current branch. The
    // loop below raises it to the highest number found.
    m_numeroEndereco = 1;
    if (dm->Enderecos->IsEmpty()) {
        // A partner without addresses gets a first one at once, so the address controls have a row
        // behind them.
        IncluiEndereco();
    } else {
        TZQuery* e = dm->Enderecos;
        auto depois = e->AfterPost;
        // Walking through the rows could run the handler attached to a posted address. It is taken
        // off for the scan and put back after it, and the controls are frozen so that the screen
        // does not follow the cursor.
        e->AfterPost = nullptr;
        e->DisableControls();
        // Addresses are numbered per branch. With rows 001/1, 001/4 and 002/9 and 001 as the
        // current branch, the counter becomes 4, because the 9 belongs to the other branch.
        for (e->First(); !e->Eof(); e->Next())
            if (e->FieldByName(QStringLiteral("CODFIL")).AsString() == FilialAtual)
                m_numeroEndereco = std::max<int>(m_numeroEndereco, e->FieldByName(QStringLiteral("NUMEND")).AsInteger());
        e->EnableControls();
        e->AfterPost = depois;
        e->Last();
        e->Prior();
        CarregaEnderecoLim();
        // The prospecting user.
        const QSignalBlocker b(cbPP_USU);
        cbPP_USU->setCurrentIndex(-1);
        // The partner stores the user's branch and code, while the combo is keyed by the nickname,
        // so the nickname is looked up first. DefineUsuarioProspeccao does the opposite
        // conversion.
        if (!Campo("PP_COD").isEmpty()) {
            TZQuery* v = dm->Vendedor;
            const QVariant apelido = v->Lookup({QStringLiteral("FILUSU"), QStringLiteral("CODUSU")},
                                               {Campo("PP_FIL"), Campo("PP_COD")}, QStringLiteral("APEUSU"));
            cbPP_USU->setCurrentIndex(cbPP_USU->findData(apelido.toString()));
        }
    }
    // 12.
    TmpDesend = dm->Enderecos->Active() && !dm->Enderecos->IsEmpty()
                    ? dm->Enderecos->FieldByName(QStringLiteral("DESEND")).AsString()
                    : QString();
    // 13.
    dm->Reabre(dm->Parentes);
    dm->Parentes->FieldByName(QStringLiteral("CLASSIFICACAO")).ReadOnly = true;
    // A first setting for the grid from permission 32; the gate of the tab decides again, and
    // there a new partner needs no permission.
    grParentes->setEditTriggers(TemPermissao(32) ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // 14.
    dm->Reabre(dm->qr_clixfil);
    // 15.
    TmpFilCodPla.clear();
    TmpFilCodVen.clear();
    // The plan can be in either of the two datasets. The key found is kept as branch followed by
    // code, and it stays empty when neither has it.
    for (TZQuery* q : {dm->Planos, dm->qrPlanoVenda})
        if (q->Locate({QStringLiteral("FILPGT"), QStringLiteral("CODPGT")}, {Campo("FILPLA"), Campo("CODPLA")}))
            TmpFilCodPla = q->FieldByName(QStringLiteral("FILPGT")).AsString() + q->FieldByName(QStringLiteral("CODPGT")).AsString();
    // The seller is kept in the same joined form, empty when not found.
    if (dm->Vendedor->Locate({QStringLiteral("FILUSU"), QStringLiteral("CODUSU")}, {Campo("FILVEN"), Campo("CODVEN")}))
        TmpFilCodVen = dm->Vendedor->FieldByName(QStringLiteral("FILUSU")).AsString()
                       + dm->Vendedor->FieldByName(QStringLiteral("CODUSU")).AsString();
    // 16. The user box, without its click rule.
    dm->Reabre(dm->Usuario);
    {
        const QSignalBlocker b(ck_Usuario);
        ck_Usuario->setChecked(!dm->Usuario->IsEmpty());
    }
    // The state as loaded, kept apart from the box so that a later click can be compared with it.
    m_usuarioMarcado = ck_Usuario->isChecked();
}

// The partner shown, then the datasets of the other tabs.
void TfrmParceiro::CarregaAbasCliente()
{
    TdmParceiro* dm = m_dm;
    // 17.
    MostraCliente();
    // Comes after MostraCliente because it opens or locks the cheque limit according to the
    // DBNAODIV box, which has only now received the partner's value.
    DefineEdicao(true);
    MostraSituacao();
    // 18. The current address as Brazilian or foreign; country and person-type rules.
    if (dm->Enderecos->Active() && !dm->Enderecos->IsEmpty())
        Brasileira(true, CampoEnd("FLGNAC") != QLatin1String("T"));
    // Showing the partner selected the combos without signals, so the rules for country and person
    // type are called here by hand.
    DBCODPAIExit();
    DBFLGTIPChange();
    // 19. Personalised columns.
    dm->Reabre(dm->ClienteTP);
    ConfiguraPainelRegistro(QStringLiteral("PCLI"), rvClienteTP, dm->ClienteTP, QStringLiteral("FILCLI,CODCLI,"));
    // The personal columns of the address are prepared in the same way as those of the partner,
    // with the two address columns added to the list of keys.
    dm->Reabre(dm->EnderecoTP);
    ConfiguraPainelRegistro(QStringLiteral("PEND"), rvEnderecoTP, dm->EnderecoTP,
                            QStringLiteral("FILCLI,CODCLI,CODFIL,NUMEND,"));
    // 20.
    dm->Reabre(dm->qrdoe);
    dm->qrdoe->FieldByName(QStringLiteral("DESCID")).ReadOnly = true;
    dm->Reabre(dm->qrdru);
    dm->qrdru->FieldByName(QStringLiteral("DESDRO")).ReadOnly = true;
    // 21. Current-account data.
    AbreContaCorrente();
    // 22.
    dm->Reabre(dm->qrBonus);
    // Reopening comes first and the format second, as the fields are reached through the open
    // dataset.
    ConfiguraCampoNumerico(&dm->qrBonus->FieldByName(QStringLiteral("QTDVEN")), 12, 2, false, 2);
    ConfiguraCampoNumerico(&dm->qrBonus->FieldByName(QStringLiteral("QTDBON")), 6, 3, false, 3);
    // 23.
    dm->Reabre(dm->qrEndPref);
    dm->Reabre(dm->qrLEndPref);
    // 24.
    dm->Reabre(dm->qrDesCon);
    ConfiguraCampoNumerico(&dm->qrDesCon->FieldByName(QStringLiteral("VLRVEN")), 12, 2, false, 2);
    ConfiguraCampoNumerico(&dm->qrDesCon->FieldByName(QStringLiteral("ACORDO")), 14, 4, false, 4);
    // One permission covers the agreements. It is read once before the loop because it is the same
    // for each column.
    const bool acordos = TemPermissao(192);
    for (int i = 0; i < dm->qrDesCon->FieldCount(); ++i) {
        TZField& f = dm->qrDesCon->Fields(i);
        // Without permission 192 the whole grid is read-only. With it, DESMAT alone stays locked;
        // the comparison ignores case.
        f.ReadOnly = !acordos || f.FieldName().compare(QLatin1String("DESMAT"), Qt::CaseInsensitive) == 0;
    }
    // 25. Picture: a missing or unreadable file leaves it empty (shown by the picture tab).
}

// Prospecting, spouse panel, credit, roles, tab states and the main address.
void TfrmParceiro::AjustaTelaCarregada()
{
    TdmParceiro* dm = m_dm;
    TZQuery* cli = dm->Clientes;
    // 26.
    const bool prospeccao = DBPP_FLG->isChecked() && TemPermissao(164) && PodeAlterarParceiro();
    for (QWidget* w : QList<QWidget*>{DBPP_INI, cbPP_USU, DBPP_FIM}) {
        w->setEnabled(prospeccao);
        Pinta(w, prospeccao ? QPalette::Base : QPalette::Button);
    }
    // 27.
    PosicionaPainelConjuge();
    // 28. An old credit analysis gives no limit.
    const int limdia = m_dm->ConfigTexto(QStringLiteral("LIMDIA")).toInt();
    // Active only with a positive LIMDIA; an empty or non-numeric setting converts to 0 and turns
    // the rule off. With LIMDIA at 90 and an analysis on 1 January of a common year, the limit
    // goes to 0 once 1 April at the same time has passed.
    if (limdia > 0 && !cli->FieldByName(QStringLiteral("DATA_CREDITO")).IsNull()) {
        dm->UsoGeral->Close();
        dm->UsoGeral->SQL().Clear();
        // The time comes from the database, so the clock of the workstation does not decide
        // whether a limit is still good.
        dm->UsoGeral->SQL().Add(QStringLiteral("SELECT AGORA() AS DATA_ATUAL FROM DUAL"));
        dm->UsoGeral->Open();
        const QDateTime agora = dm->UsoGeral->FieldByName(QStringLiteral("DATA_ATUAL")).AsDateTime();
        dm->UsoGeral->Close();
        if (agora > cli->FieldByName(QStringLiteral("DATA_CREDITO")).AsDateTime().addDays(limdia))
            Grava("VALOR1", 0);
    }
    // 29.
    lb_TipoEntidade->setVisible(FlgTipCombo() == QLatin1String("2"));
    cb_TipoEntidade->setVisible(FlgTipCombo() == QLatin1String("2"));
    DBENTISE->setVisible(FlgTipCombo() == QLatin1String("2") && Campo("DETTIP") == QLatin1String("E"));
    // 30.
    for (TZQuery* q : {dm->qr_cbp, dm->qr_end, dm->qr_RFC})
        dm->Reabre(q);
    // 31.
    gbProspeccao->setEnabled(TemPermissao(164) && PodeAlterarParceiro());
    DBPP_FLG->setEnabled(gbProspeccao->isEnabled());
    // 32.
    Fichario->setTabVisible(Fichario->indexOf(tsCreditScore), m_creditScore && Campo("FLGTIP") == QLatin1String("0"));
    // Runs after the visibility of the credit score tab has been settled for this person type.
    PreparaCredito();
    // 33.
    HabilitaPapeis();
    if (Campo("EDICRE").isEmpty())
        Grava("EDICRE", dm->ValorEdicaoCredito());
    // 34.
    if (EditCodigo->text().trimmed() != QLatin1String("0")) {
        // For an ordinary partner the lock of the branch record is taken off first. The tab states
        // and the required colours are then set on controls that are no longer held by it.
        DefineParceiroFilial(false);
        AjustaEstadoFichas(true);
        DestacaCamposObrigatorios();
    } else {
        // For the branch's own record the order is the reverse: the lock goes on last, so the tab
        // states set here cannot come after it and change what it closed.
        AjustaEstadoFichas(true);
        DefineParceiroFilial(true);
    }
    // 35. The main address.
    const QString codEndereco = Campo("CODENDERECO");
    // The combo gets a single item, the main address with its code as data. Locate also leaves the
    // cursor on that address, so it is the one MostraEnderecoAtual shows further down.
    if (!dm->Enderecos->IsEmpty() && !codEndereco.isEmpty()
        && dm->Enderecos->Locate(QStringLiteral("CODENDERECO"), codEndereco)) {
        const QSignalBlocker b(DBENDPRI);
        DBENDPRI->clear();
        DBENDPRI->addItem(dm->Enderecos->FieldByName(QStringLiteral("ENDCOMPLETO")).AsString(), codEndereco);
        DBENDPRI->setCurrentIndex(0);
    }
    // 36. The address deactivation button.
    AtualizaBotaoDesativaEnd();
    MostraEnderecoAtual();
    // Observations freely editable with 393 or for a new partner.
    HabilitaObservacao(TemPermissao(393) || m_novo);
    // Shown a second time because the steps since the first may have written fields, such as a
    // limit set to 0 or a default in EDICRE.
    MostraCliente();
    RegraFornecedor();
    CarregaComplementos();
}

void TfrmParceiro::CarregaPapeis()
{
    // One letter for each box in CaixasPapeis, by position. The loop runs over the boxes, so the
    // list must have at least as many letters as there are boxes.
    static const char letras[] = "FMTIRNXOAC";
    m_papeis.clear();
    TZQuery* rel = m_dm->Rel;
    for (int i = 0; i < CaixasPapeis.size(); ++i) {
        bool tem = false;
        // A new partner has no stored roles, so the query is skipped and the boxes are cleared.
        if (!m_novo) {
            rel->Close();
            rel->ParamByName(QStringLiteral("FILPAR")).SetValue(m_dm->FilialCarregada());
            rel->ParamByName(QStringLiteral("CODPAR")).SetValue(m_dm->CodigoCarregado());
            rel->ParamByName(QStringLiteral("TIPPAR")).SetValue(QString(QLatin1Char(letras[i])));
            rel->Open();
            tem = !rel->IsEmpty();
        }
        const QSignalBlocker b(CaixasPapeis[i]);
        CaixasPapeis[i]->setChecked(tem);
        // m_papeis collects the letters as loaded: a supplier who is also a driver gives "FO".
        if (tem)
            m_papeis += QLatin1Char(letras[i]);
    }
    const QSignalBlocker b(ck_Cliente);
    // The customer box is not a stored role; it is ticked when the partner has sales.
    ck_Cliente->setChecked(!m_novo && m_dm->TemVendas(m_dm->FilialCarregada(), m_dm->CodigoCarregado()));
}

void TfrmParceiro::MostraFidelidade()
{
    TZQuery* cli = m_dm->Clientes;
    if (!cli->Active())
        return;
    const QString codigo = Campo("CODFID");
    const QSignalBlocker b(cbFidelizacao);
    // Without a level, or with one that is not in the list, the combo shows nothing.
    cbFidelizacao->setCurrentIndex(codigo.isEmpty() ? -1 : cbFidelizacao->findData(codigo));
}


void TfrmParceiro::EditCodigoExit()
{
    // Passing through an empty code does nothing, so the user can leave the field for the search
    // or the toolbar.
    if (EditCodigo->text().trimmed().isEmpty())
        return;
    m_permissaoCC = 45;
    // The load may fail or be refused. What follows therefore reads the row again and does not
    // assume that it holds the code just typed.
    LeCliente(false);
    const QString chave = Campo("FILCLI") + Campo("CODCLI");
    const QString consumidor = m_dm->ConfigTexto(QStringLiteral("VC_FILCLI")) + m_dm->ConfigTexto(QStringLiteral("VC_CODCLI"));
    // The test for an empty key matters: after a failed load, with no generic customer configured,
    // both texts would be empty and count as equal.
    if (!chave.isEmpty() && chave == consumidor) {
        // The customer named in the configuration has neither vehicles nor a credit score. The
        // other branch shows the tabs again, since a previous load may have hidden them.
        Fichario->setTabVisible(Fichario->indexOf(tsVeiculos), false);
        Fichario->setTabVisible(Fichario->indexOf(tsCreditScore), false);
    } else {
        Fichario->setTabVisible(Fichario->indexOf(tsVeiculos), true);
        if (m_creditScore)
            Fichario->setTabVisible(Fichario->indexOf(tsCreditScore), true);
    }
    if (m_dm->Clientes->Active())
        MostraFidelidade();
    RegraFornecedor();
    if (!TemPermissao(1))
        BloqueiaCamposSemPermissao();
    // DefineEdicao enabled the history button by edit mode alone; the permission is added here,
    // after the load.
    btHistorico->setEnabled(m_editando && TemPermissao(323));
}

void TfrmParceiro::btnBuscaClick()
{
    // Disabled while the search window is open, so a second search cannot start over it. After a
    // successful load the edit mode decides its state, and a cancelled search enables it again.
    btnBusca->setEnabled(false);
    QString filial, codigo;
    TfrmAchaPar* busca = CriaFrmAchaPar();
    if (busca->LocalizaParceiro(filial, codigo)) {
        // As in Mostra, a branch outside the list is added so that the key can be selected.
        int i = EditFilial->findData(filial);
        if (i < 0) {
            EditFilial->addItem(filial, filial);
            i = EditFilial->count() - 1;
        }
        EditFilial->setCurrentIndex(i);
        EditCodigo->setText(codigo.trimmed());
        m_permissaoCC = 45;
        // The key is given to the data module before the addresses are reopened, because the
        // reopening reads by that key.
        m_dm->DefineChave(filial, codigo);
        m_dm->Reabre(m_dm->Enderecos);
        DestacaCamposObrigatorios();
        LeCliente(false);
    } else {
        btnBusca->setEnabled(true);
        // An empty branch marks a cancelled search for the test further down.
        filial.clear();
    }
    // A failure in showing the fidelity level is ignored here, so that the remaining states of the
    // partner are still set.
    try {
        MostraFidelidade();
    } catch (const Exception&) {
    }
    if (!filial.isEmpty()) {
        // The code returned by the search goes through the same conversion as a typed one before
        // it is used as a key.
        lb_spc->setVisible(m_dm->RegistrosSpcAbertos(filial, CodigoParceiroArmazenado(codigo)) > 0);
        if (!TemPermissao(1))
            BloqueiaCamposSemPermissao();
        btHistorico->setEnabled(m_editando && TemPermissao(323));
    }
}

void TfrmParceiro::BtnNovoClick()
{
    // 1.
    m_dm->qr_IED->Close();
    m_dm->qr_IED->Open();
    // Inclusion is refused only when the dataset has a row and its INCLUI is not 'T'; with no row
    // it is allowed.
    if (!m_dm->qr_IED->IsEmpty() && m_dm->qr_IED->FieldByName(QStringLiteral("INCLUI")).AsString() != QLatin1String("T")) {
        MostraMensagem(QStringLiteral("Não é possível incluir parceiros."), QStringLiteral("Aviso"), 0);
        m_dm->qr_IED->Close();
        RegraFornecedor();
        return;
    }
    // 2.
    m_filValidacao.clear();
    m_codValidacao.clear();
    m_docValidacao.clear();
    // 3.
    TfrmValidaDocumento* validacao = nullptr;
    // With this setting the document is asked for before a code is taken. There are three
    // outcomes: no document or a refusal ends here; a document of an existing partner loads that
    // partner instead; otherwise the document is kept and goes into the new row.
    if (m_dm->ConfigTexto(QStringLiteral("CLIENTE_POR_DOC")) == QLatin1String("T")) {
        validacao = CriaFrmValidaDocumento();
        validacao->ValidaDocumento(m_filValidacao, m_codValidacao, m_docValidacao);
        // The result of the dialog is tested as well as the document, since the user may type one
        // and then give up.
        if (m_docValidacao.isEmpty() || validacao->result() == QDialog::Rejected) {
            m_docValidacao.clear();
            m_dm->qr_IED->Close();
            RegraFornecedor();
            return;
        }
        if (!m_codValidacao.isEmpty()) {
            int i = EditFilial->findData(m_filValidacao);
            if (i < 0) {
                EditFilial->addItem(m_filValidacao, m_filValidacao);
                i = EditFilial->count() - 1;
            }
            EditFilial->setCurrentIndex(i);
            EditCodigo->setText(m_codValidacao.trimmed());
            // The document belongs to the partner about to be loaded, so it is forgotten and
            // cannot reach a later new row.
            m_docValidacao.clear();
            EditCodigoExit();
            m_dm->qr_IED->Close();
            RegraFornecedor();
            return;
        }
    }
    // 4.
    edPerfilFidelidade->clear();
    // The fidelity controls are not part of the tables used by MostraCliente, so the values of the
    // previous partner are cleared here.
    cbFidelizacao->setCurrentIndex(-1);
    m_novo = false;
    m_permissaoCC = 45;
    {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(tsIdentificacao);
    }
    // 5.
    const double codigo = ObtemProximoCodigo(true, QStringLiteral("CLI"), QStringLiteral("Parceiro"), m_dm->Clientes,
                                             QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), FilialAtual, 6, true);
    // A result of zero or less means that no code was obtained; the window then stays as it was.
    if (codigo > 0) {
        // 6.
        m_novo = true;
        EditFilial->setCurrentIndex(EditFilial->findData(FilialAtual));
        // Converted to an integer before it becomes text, because a double is written with six
        // significant digits: 1000000 would come out as "1e+06".
        EditCodigo->setText(QString::number(static_cast<qint64>(codigo)));
        LeCliente(true);
        Grava("ATUCUS", QStringLiteral("T"));
        DestacaCamposObrigatorios();
        // 7. Country of the validation dialog.
        const bool estrangeiro = validacao && validacao->PaisEstrangeiro();
        if (estrangeiro) {
            Grava("ESTRAN", QStringLiteral("T"));
            // A foreign partner is a natural person here, whatever type was derived from the
            // document during the load.
            Grava("FLGTIP", 0);
            DBCODPAI->setCurrentIndex(DBCODPAI->findData(validacao->cb_PaisOrigem->currentData()));
        } else {
            Grava("ESTRAN", QStringLiteral("F"));
            DBCODPAI->setCurrentIndex(DBCODPAI->findData(Brasil));
        }
        // The combo was set by code and so sent no signal. The country is read back from it and
        // written by hand, and the exit rule is called to derive ESTRAN from it.
        const QString pais = DBCODPAI->currentData().toString();
        Grava("CODPAI", pais);
        DBCODPAIExit();
        DBCODPAI_END->setCurrentIndex(DBCODPAI_END->findData(pais));
        TZQuery* e = m_dm->Enderecos;
        // The load has just created the first address, which still lacks the country chosen in the
        // dialog.
        if (e->Active() && !e->IsEmpty()) {
            // The address takes the country and its Brazilian or foreign form.
            GravaEnd("CODPAI", pais);
            Brasileira(false, pais == Brasil);
        }
        // 8.
        btHistorico->setEnabled(TemPermissao(323));
        TZQuery* spc = m_dm->SPC;
        // The row was inserted by CarregaIdentificacao and is still open for writing, so the flags
        // can be set directly.
        for (const char* c : {"CONSPC", "CON_TC", "CON_LT", "CON_LR", "TEM_TC", "TEM_CC", "CARLOJ", "TEMAUT"})
            spc->FieldByName(QString::fromLatin1(c)).SetValue(QStringLiteral("F"));
        const QString callC = m_dm->ConfigTexto(QStringLiteral("CLI_CALL_C"));
        // Overrides the 'F' given by the load. An empty setting stores null, which leaves the
        // question unanswered.
        Grava("CALL_C", callC.isEmpty() ? QVariant() : QVariant(callC));
        Grava("ATUCUS", QStringLiteral("T"));
        Grava("NAODIV", QStringLiteral("F"));
        // The row is shown first because the person-type rule reads the combo and not the field;
        // the type may have been changed a few lines above.
        MostraCliente();
        DBFLGTIPChange();
    }
    // 9.
    m_dm->qr_IED->Close();
    RegraFornecedor();
}

// ---------------------------------------------------------------------------------------
// Undo, close, history

bool TfrmParceiro::HaAlteracoes(bool fechamento) const
{
    TdmParceiro* d = m_dm;
    QList<TZQuery*> lista{d->qrdoe, d->qrdru, d->qrlim,      d->qrdxc,    d->Veiculo, d->SPC,
                          d->Parentes, d->Enderecos, d->Clientes, d->qrBonus, d->qrEndPref, d->qrDesCon, d->qr_RFC};
    // On closing, only changes already in the cache count, and the own codes are included. For
    // Undo, a row still being edited with values set in it counts as well.
    if (fechamento) {
        lista << d->qr_clixfil;
        for (TZQuery* q : lista)
            if (q->Active() && q->UpdatesPending())
                return true;
        return false;
    }
    for (TZQuery* q : lista)
        if (Alterado(q))
            return true;
    // This dataset is checked for cached changes only; an open edit in it does not raise the
    // question.
    return d->qr_cbp->Active() && d->qr_cbp->UpdatesPending();
}

void TfrmParceiro::btnDesfazClick()
{
    // Asks only when there is something to lose; without changes the partner is left at once.
    if (HaAlteracoes(false)
        && MostraMensagem(QStringLiteral("Foram alterados dados deste parceiro. Deseja abandonar estas alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               == idNo)
        return;
    // Puts the separate name and surname back on the screen when they were joined. Only the layout
    // and the flag change here: the stored name returns with the cancelling below, and the next
    // load joins it again if necessary.
    if (m_dm->ConfigTexto(QStringLiteral("UNE_NOME_SOBRENOME")) == QLatin1String("T") && FlgTipCombo() == QLatin1String("0")) {
        DBNOMCLI->setFixedWidth(328);
        DBULTNOM->show();
        lbULTNOM->show();
        lbULTNOM->setText(QStringLiteral("Sobrenome:"));
        lbNOMCLI->setText(QStringLiteral("Nome:"));
        m_nomeUnido = false;
    }
    // The window returns to key selection before the datasets are cancelled, so its controls are
    // already locked while the rows go back.
    DefineEdicao(false);
    AjustaEstadoFichas(false);
    // Called while m_novo still holds its value: for a partner that was never saved, the boxes are
    // cleared without a query.
    CarregaPapeis();
    TZQuery* cli = m_dm->Clientes;
    if (cli->Active()) {
        // First the open row is cancelled, then the cached changes. In the other order a row still
        // being edited would remain after the cache was emptied.
        if (Editavel(cli))
            cli->Cancel();
        if (cli->UpdatesPending())
            cli->CancelUpdates();
    }
    // A partner's data is spread over these datasets, and each is undone on its own. A dataset
    // missing from the list would keep its changes, and they would be found pending at the next
    // question.
    for (TZQuery* q : {m_dm->SPC, m_dm->Enderecos, m_dm->Parentes, m_dm->Veiculo, m_dm->qrlim, m_dm->qr_limxfil, m_dm->qrdxc,
                       m_dm->qrdoe, m_dm->qrdru, m_dm->qrBonus, m_dm->qrEndPref, m_dm->qrDesCon, m_dm->qr_cbp,
                       m_dm->qr_clixfil, m_dm->ClienteTP, m_dm->EnderecoTP, m_dm->qr_RFC})
        if (q->Active()) {
            if (Editavel(q))
                q->Cancel();
            if (q->UpdatesPending())
                q->CancelUpdates();
        }
    m_novo = false;
    MostraSituacao();
    lb_aviso->setVisible(!TemPermissao(1));
    BtnNovo->setEnabled(TemPermissao(1));
    lb_spc->hide();
}

void TfrmParceiro::closeEvent(QCloseEvent* e)
{
    // The question is asked only if the changes could be saved: with OK disabled there is nothing
    // to offer. A close started by a failed creation passes without it.
    if (!m_fechando && HaAlteracoes(true) && OkBtn->isEnabled()) {
        const int r = MostraMensagem(QStringLiteral("O arquivo de Clientes foi alterado. Deseja gravá-lo antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        // Cancel keeps the window open. Any answer other than this and yes goes on to close, and
        // the changes are dropped with the datasets.
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            // A failed save keeps the window open with the changes.
            bool gravou = false;
            try {
                // An EAbort means that the save stopped after telling the user, so nothing more is
                // shown; another exception is shown here. In both cases gravou stays false.
                gravou = GravaParceiro();
            } catch (const EAbort&) {
            } catch (const Exception& erro) {
                MostraMensagem(erro.Message(), QStringLiteral("Erro"), 0);
            }
            if (!gravou) {
                e->ignore();
                return;
            }
        }
        update();
    }
    // Set before the datasets close, because the focus leaving the code edit during the closing
    // would otherwise start a load.
    m_fechando = true;
    lb_spc->hide();
    try {
        // A failure while closing is reported but does not keep the window open.
        m_dm->FechaTudo();
    } catch (const Exception& ex) {
        MostraErroOriginal(QStringLiteral("Falha no fechamento da tabela."), ex.Message());
    }
    DefineParceiroFilial(false);
    QWidget::closeEvent(e);
}

void TfrmParceiro::btHistoricoClick()
{
    focusNextChild();
    // The button is disabled without this permission, but the method can also be called directly,
    // so it checks again.
    if (!TemPermissao(323)) {
        MostraMensagem(QStringLiteral("Usuário sem permissão 323 - Consultar Histórico de Parceiro."),
                       QStringLiteral("Aviso"), 2);
        return;
    }
    // Errors raised while opening the history end in one general message, and the partner under
    // edit is not affected.
    try {
        AbreHistoricoCadastroParceiro(Campo("FILCLI"), Campo("CODCLI"));
    } catch (const Exception&) {
        MostraMensagem(QStringLiteral("Não foi possível abrir o histórico !"), QStringLiteral("Erro"), 0);
    }
}

// ---------------------------------------------------------------------------------------
// Tab gates

void TfrmParceiro::FicharioChange(int indice)
{
    // Runs whenever the user enters a tab and works out its rights at that moment, so a permission
    // or partner that changed since the last visit is taken into account. Several branches leave
    // out code "0": for the branch's own record DefineParceiroFilial has already set the states,
    // and enabling things here would undo them.
    QWidget* aba = Fichario->widget(indice);
    const QString codigo = EditCodigo->text().trimmed();
    const bool pode = PodeAlterarParceiro();
    // A read-only grid keeps its rows visible and its scrolling; only the editing of cells is
    // refused, and the background shows it.
    const auto somenteLeitura = [](TZGrade* g, bool leitura) {
        g->setEditTriggers(leitura ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
        Pinta(g, leitura ? QPalette::Button : QPalette::Base);
    };
    if (aba == tsParentes && codigo != QLatin1String("0")) {
        TZQuery* p = m_dm->Parentes;
        // The relatives of a partner being created can be entered without permission 32, which
        // covers changes to existing ones.
        const bool editavel = (TemPermissao(32) || m_novo) && pode;
        if (p->Active())
            for (int i = 0; i < p->FieldCount(); ++i)
                p->Fields(i).ReadOnly = !editavel || p->Fields(i).FieldName() == QLatin1String("CLASSIFICACAO");
        grParentes->setEnabled(editavel);
        // The spouse panel lies on another tab but belongs to the same data, so it takes the same
        // right.
        pnConjuge->setEnabled(editavel);
        somenteLeitura(grParentes, !editavel);
        if (editavel) {
            // The spouse's document and birth date can be required only of a natural person. The
            // contact's name and details are required by the configuration for the other types
            // too, where the same panel holds the main contact.
            const bool fisica = FlgTipCombo() == QLatin1String("0");
            PintaObrigatorio(DBDOCCON, fisica && m_dm->ConfigTexto(QStringLiteral("CLI_DOCCON")) == QLatin1String("T"));
            PintaObrigatorio(DBNASCONCli, fisica && m_dm->ConfigTexto(QStringLiteral("CLI_NASCON")) == QLatin1String("T"));
            PintaObrigatorio(DBCONJUGCli, m_dm->ConfigTexto(QStringLiteral("CLI_CONJUG")) == QLatin1String("T"));
            const bool contato = m_dm->ConfigTexto(QStringLiteral("CLI_CONTAT")) == QLatin1String("T");
            for (QWidget* w : QList<QWidget*>{DBSEXCON, DBDDTCON, DBTELCON, DBE_MCON})
                PintaObrigatorio(w, contato);
        } else {
            ColoreCamposObrigatorios(tsParentes);
        }
        btIncluiContato->setEnabled(editavel && pode);
        btExcluiContato->setEnabled(editavel && pode);
    } else if (aba == tsEnderecos) {
        // The addresses of a special partner, type "3", are closed to a user without permission
        // 157. The tab goes back before anything of it is prepared.
        if (FlgTipCombo() == QLatin1String("3") && !m_p157) {
            VoltaIdentificacao(QStringLiteral("Usuário sem permissão para visualizar endereços de parceiros especiais."));
            return;
        }
        // The preferred addresses have a permission of their own, 191, apart from the addresses
        // themselves.
        const bool preferidos = TemPermissao(191) && pode;
        gdEndPref->setEnabled(preferidos);
        tbEndPref->setEnabled(preferidos);
        somenteLeitura(gdEndPref, !preferidos);
        bt_desativaend->setEnabled(TemPermissao(261));
        MostraRegiao();
        MostraMarcaAR();
    } else if (aba == tsFinanceiro) {
        // The user may lack the general right and still hold one of these single rights; the list
        // lets the refusal mention them.
        const QString lista = ListaPermissoesUsuario({{165, QStringLiteral("- Alterar plano padrão")},
                                                      {166, QStringLiteral("- Alterar portador padrão")},
                                                      {167, QStringLiteral("- Alterar vendedor padrão")},
                                                      {45, QStringLiteral("- Alterar limite de CC")}},
                                                     TemPermissao);
        // Two permissions work in steps: without 158 the tab cannot be seen, with 158 but not 159
        // it opens locked and says so, and with both it can be changed.
        if (!m_p158) {
            VoltaIdentificacao(MensagemPermissoesLista(lista,
                                                       QStringLiteral("porém, sem permissão para visualizar os dados financeiros."),
                                                       QStringLiteral("Usuário sem permissão para visualizar dados financeiros.")));
            return;
        }
        if (m_p159 && codigo != QLatin1String("0")) {
            for (QWidget* w : {pnFinanceiro, pnVendas, pnAreasIndicador, pnCompras})
                w->setEnabled(pode);
            // The default plan needs two permissions, 165 and 255; portador and seller need one
            // each. They are applied after the panels, because the panels cover the combos as a
            // whole.
            const bool plano = TemPermissao(165) && pode && TemPermissao(255);
            const bool portador = TemPermissao(166) && pode;
            const bool vendedor = TemPermissao(167) && pode;
            for (const auto& [w, ok] : QList<QPair<QWidget*, bool>>{{cbPlano, plano}, {cbPortador, portador}, {cbVendedor, vendedor}}) {
                w->setEnabled(ok);
                Pinta(w, ok ? QPalette::Base : QPalette::Button);
            }
        } else if (!m_p159) {
            for (QWidget* w : {pnFinanceiro, pnVendas, pnAreasIndicador, pnCompras})
                w->setEnabled(false);
            MostraMensagem(MensagemPermissoesLista(lista, QStringLiteral("porém, sem permissão para alterar os dados financeiros."),
                                                   QStringLiteral("Usuário sem permissão para alterar dados financeiros.")),
                           TituloPermissao, 1);
        }
        // The colour is refreshed on entry because the discount may have changed since the last
        // visit.
        CorTipoDesconto();
    } else if (aba == tsContaCorrente) {
        const QString lista = ListaPermissoesUsuario({{45, QStringLiteral("- Altera Limite de C/C")}}, TemPermissao);
        const QString final = QStringLiteral("porém, sem permissão para alterar os dados de conta corrente.");
        if (!m_p158) {
            VoltaIdentificacao(MensagemPermissoesLista(lista, final,
                                                       QStringLiteral("Usuário sem permissão para visualizar dados de conta corrente.")));
            return;
        }
        if (!m_p159) {
            // The whole page is disabled, not its single controls. The state outlives the visit,
            // which is why the next branch enables it again.
            tsContaCorrente->setEnabled(false);
            MostraMensagem(MensagemPermissoesLista(lista, final, QStringLiteral("Usuário sem permissão para alterar dados de conta corrente.")),
                           TituloPermissao, 1);
        } else if (pode) {
            tsContaCorrente->setEnabled(true);
        }
    } else if (aba == tsVeiculos && codigo != QLatin1String("0")) {
        // The message tells why the tab is locked; a user with the permission but without the
        // right to change this partner gets the locked tab without it.
        if (!m_p193)
            MostraMensagem(QStringLiteral("Usuário sem permissão \"193 - Cadastrar veículos\" ."), TituloPermissao, 1);
        const bool ok = m_p193 && pode;
        somenteLeitura(grVeiculos, !ok);
        grVeiculos->setEnabled(ok);
        tbVeiculos->setEnabled(ok);
    } else if (aba == tsCreditScore && codigo != QLatin1String("0")) {
        // The suggestions and the box for a manually set credit share permission 142.
        const bool ok = TemPermissao(142) && pode;
        somenteLeitura(grSugestoes, !ok);
        DBEDICRE->setEnabled(ok);
    } else if (aba == tsBonus) {
        TZQuery* bonus = m_dm->qrBonus;
        // The column titles come from the configuration, CLASS1 to CLASS4, with "Classe 1" and so
        // on for those not set. The loop ends at once if the dataset is closed, as there would be
        // no fields to name.
        for (int i = 1; i <= 4 && bonus->Active(); ++i) {
            const QString titulo = m_dm->ConfigTexto(QStringLiteral("CLASS%1").arg(i));
            if (TZField* f = bonus->FindField(QStringLiteral("CLASS%1").arg(i)))
                f->DisplayLabel = titulo.isEmpty() ? QStringLiteral("Classe %1 ").arg(i) : titulo;
        }
        const bool ok = TemPermissao(198) && pode;
        somenteLeitura(grBonus, !ok);
        tbBonus->setEnabled(ok);
        if (!TemPermissao(198))
            MostraMensagem(QStringLiteral("Usuário sem permissão \"198 - Alterar bônus\"."), TituloPermissao, 1);
    } else if (aba == tsAcordos) {
        // Grid and bar are disabled here; the columns were already made read-only by the load
        // under the same permission.
        const bool ok = TemPermissao(192) && pode;
        tbAcordos->setEnabled(ok);
        grAcordos->setEnabled(ok);
        if (!TemPermissao(192))
            MostraMensagem(QStringLiteral("Usuário sem permissão \"192 - Alterar desconto por valor de compra\""),
                           TituloPermissao, 1);
    } else if (aba == tsPersonalizado) {
        // Loaded on the first visit for each partner; IniciaCarga clears the flag.
        if (!m_caracterizacaoCarregada)
            ConfiguraFichaPersonalizada(false);
    }
}

void TfrmParceiro::CorTipoDesconto()
{
    // A discount type has a meaning only beside a value, so the field is marked as required while
    // DESCON differs from zero.
    const bool desconto = m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty()
                          && m_dm->Clientes->FieldByName(QStringLiteral("DESCON")).AsCurrency() != Currency();
    PintaObrigatorio(DBTIPDES, desconto);
}

// ---------------------------------------------------------------------------------------
// Operations other parts call

bool TfrmParceiro::ExisteLocalidade(const QString& tipo, const QString& cidade, const QString& bairro,
                                    const QString& estado)
{
    const QString c = cidade.toUpper();
    const QString b = bairro.toUpper();
    const QString e = estado.toUpper();
    // A general query of the module, used by several methods. It is closed before its text changes
    // and again at the end, so no result may be expected to survive in it across a call.
    TZQuery* q = m_dm->UsoGeral;
    q->Close();
    TSqlAdd sql(q);
    const bool temCidade = !c.trimmed().isEmpty();
    const bool temEstado = !e.trimmed().isEmpty();
    // "B" looks for a neighbourhood, any other type for a city. The empty values are left out of
    // the search, so with none given the answer is yes as soon as the table has a row.
    if (tipo.toUpper() == QLatin1String("B")) {
        sql.AdicionaLinha(QStringLiteral("SELECT BAI.NOMBAI FROM ZV_BAI BAI WHERE 1 = 1"));
        if (temCidade || temEstado) {
            // City and state are not columns of the neighbourhood table; they are reached through
            // the code of the municipality, in a subquery that is opened here and closed below.
            sql.AdicionaLinha(QStringLiteral("   AND BAI.CODMUN IN (SELECT MUN.CODIGO FROM ZV_MUN MUN WHERE 1 = 1"));
            if (temCidade)
                sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(TIRAACENTO(MUN.NOMCID)) = UPPER(TIRAACENTO(CAST(:CIDADE AS VARCHAR(60))))"),
                                       QStringLiteral("CIDADE"), c);
            if (temEstado)
                sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(MUN.SIGEST) = :ESTADO"), QStringLiteral("ESTADO"), e);
            sql.AdicionaLinha(QStringLiteral(")"));
        }
        if (!b.trimmed().isEmpty())
            sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(BAI.NOMBAI) = :BAIRRO"), QStringLiteral("BAIRRO"), b);
    } else {
        // The condition 1 = 1 lets each optional line start with AND, whichever of them is the
        // first to be added.
        sql.AdicionaLinha(QStringLiteral("SELECT MUN.CODIGO FROM ZV_MUN MUN WHERE 1 = 1"));
        if (temCidade)
            sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(TIRAACENTO(MUN.NOMCID)) = UPPER(TIRAACENTO(CAST(:CIDADE AS VARCHAR(60))))"),
                                   QStringLiteral("CIDADE"), c);
        if (temEstado)
            sql.AdicionaLinhaValor(QStringLiteral("   AND UPPER(MUN.SIGEST) = :ESTADO"), QStringLiteral("ESTADO"), e);
    }
    q->Open();
    // Read before the query is closed.
    const bool existe = !q->IsEmpty();
    q->Close();
    return existe;
}

void TfrmParceiro::MensagemInscricaoEstadual(const QString& inscricao, const QString& estado, QString& mensagem)
{
    QString limpa = inscricao;
    // Only the dots are removed: "123.456.789" is checked as "123456789". The message gets the
    // text as the user typed it.
    limpa.remove(QLatin1Char('.'));
    const int codigo = ValidaInscricaoEstadualDetalhada(estado, limpa);
    mensagem = MensagemResultadoInscricao(codigo, inscricao, estado);
}

bool TfrmParceiro::PodeRemoverPlaca(const QString& placa)
{
    TZQuery* q = m_dm->UsoGeral;
    // The table name comes from the two literals below and goes into the text; the plate is passed
    // as a parameter.
    const auto existe = [&](const char* tabela) {
        q->Close();
        TSqlAdd sql(q);
        sql.AdicionaLinhaValor(QStringLiteral("SELECT PLACAS FROM ") + QString::fromLatin1(tabela)
                                   + QStringLiteral(" WHERE PLACAS = :PLACAS"),
                               QStringLiteral("PLACAS"), placa);
        q->Open();
        const bool r = !q->IsEmpty();
        q->Close();
        return r;
    };
    // A plate with notices cannot be removed or transferred at all, so this is tested first and
    // ends the method.
    if (existe("ZV_AVI")) {
        MostraMensagem(QStringLiteral("A placa ") + placa
                           + QStringLiteral(" não pode ser excluída ou transferida porque possui aviso(s) lançado(s) para o motorista"),
                       QStringLiteral("Aviso"), 1);
        return false;
    }
    // Traffic records only raise a question, and the user's answer is the result.
    if (existe("ZV_VXP"))
        return MostraMensagem(QStringLiteral("A placa ") + placa
                                  + QStringLiteral(" possui registro(s) de tráfego de veículos. Deseja transferí-la mesmo assim?"),
                              QStringLiteral("Aviso"), 3)
               == idYes;
    return true;
}

bool TfrmParceiro::DefineUsuarioProspeccao(const QString& apelido)
{
    TZQuery* q = m_dm->UsoGeral;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinhaValor(QStringLiteral("SELECT FILUSU, CODUSU FROM ZV_USU WHERE APEUSU = :APEUSU"),
                           QStringLiteral("APEUSU"), apelido);
    q->Open();
    // Both halves are copied before the query is closed.
    const QString fil = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("FILUSU")).AsString();
    const QString cod = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("CODUSU")).AsString();
    q->Close();
    // An unknown nickname, or a user without a full key, changes nothing in the partner; the false
    // lets the caller react.
    if (fil.trimmed().isEmpty() || cod.trimmed().isEmpty())
        return false;
    Grava("PP_COD", cod);
    Grava("PP_FIL", fil);
    return true;
}

// Needs three permissions together: 1 for the partner, 32 for its relatives and contacts, and 421.
bool TfrmParceiro::PodeAlterarDocumentoContato() { return TemPermissao(1) && TemPermissao(32) && TemPermissao(421); }

// ---------------------------------------------------------------------------------------
// Person type, marital status and names

void TfrmParceiro::AplicaTipoPessoaFisica(bool fisica)
{
    // With this setting a natural person has name and surname joined in one edit. m_nomeUnido
    // records whether they are joined now, so that calling this method repeatedly does not join or
    // split them twice.
    const bool une = m_dm->ConfigTexto(QStringLiteral("UNE_NOME_SOBRENOME")) == QLatin1String("T");
    if (!fisica) {
        Fichario->setTabVisible(Fichario->indexOf(tsCreditScore), m_creditScore);
        // Positions in the tab order of MontaPainelPrincipal: 3 is the SPC tab and 4 the
        // relatives.
        Fichario->setTabText(3, QStringLiteral("&Livre"));
        Fichario->setTabText(4, QStringLiteral("Cont&atos"));
        if (une) {
            DBNOMCLI->setFixedWidth(328);
            DBULTNOM->show();
            lbULTNOM->show();
            if (m_nomeUnido)
                UnirNome(false);
        }
        // An entity always ends up with a type and a tax mark: an empty DETTIP becomes 'O' and an
        // empty ENTISE becomes 'T'. Values already stored are kept.
        if (FlgTipCombo() == QLatin1String("2")) {
            lb_TipoEntidade->show();
            cb_TipoEntidade->show();
            DBENTISE->setVisible(Campo("DETTIP") == QLatin1String("E"));
            EditaCliente();
            if (Campo("DETTIP").isEmpty())
                Grava("DETTIP", QStringLiteral("O"));
            if (Campo("ENTISE").isEmpty()) {
                // Ticking the box by code sends no clicked signal, so the field is written on the
                // next line.
                DBENTISE->setChecked(true);
                Grava("ENTISE", QStringLiteral("T"));
            }
        } else {
            EditaCliente();
            lb_TipoEntidade->hide();
            cb_TipoEntidade->hide();
            DBENTISE->hide();
            // The other types have no entity type. It is cleared, and a tax exemption left from
            // the time as an entity is withdrawn.
            Grava("DETTIP", QVariant());
            cb_TipoEntidade->setCurrentIndex(-1);
            DBENTISE->setChecked(false);
            if (Campo("ENTISE") == QLatin1String("T"))
                Grava("ENTISE", QStringLiteral("F"));
        }
        for (QWidget* w : QList<QWidget*>{lbNUMDOCEND, DBNUMDOCEND, lbINSESTEND, DBINSESTEND, lbINSMUNEND, DBINSMUNEND})
            w->show();
        pcSPC->setCurrentIndex(1);
        lbDATNAS->setText(QStringLiteral("Fundação:"));
        // The spouse group is used again for the owner or main contact of a company, and therefore
        // stays visible whatever the marital status.
        gbConjuge->setTitle(FlgTipCombo() == QLatin1String("4") ? QStringLiteral("Proprietário:")
                                                                 : QStringLiteral("Contato Principal:"));
        gbConjuge->show();
        lbNOMCLI->setText(QStringLiteral("Razão Social:"));
        lbULTNOM->setText(QStringLiteral("Nome Fantasia:"));
        for (QWidget* w : QList<QWidget*>{lbNUMCEL, DBNUMCEL, lbEMAIL, DBEMAIL})
            w->hide();
        // The captions belong to the fields and can be set only while the dataset is open.
        if (m_dm->Parentes->Active()) {
            m_dm->Parentes->FieldByName(QStringLiteral("CONTAT")).DisplayLabel = QStringLiteral("Contatos");
            m_dm->Parentes->FieldByName(QStringLiteral("CODREL")).DisplayLabel = QStringLiteral("Cargo Ocupado");
        }
        // Sex and marital status do not apply here. Both are set to 0 before they are hidden, so
        // no value from a natural person stays in the row unseen.
        if (Campo("CODSEX") != QLatin1String("0")) {
            DBCODSEX->setCurrentIndex(0);
            Grava("CODSEX", 0);
        }
        if (Campo("ESTCIV") != QLatin1String("0")) {
            const QSignalBlocker b(DBESTCIV);
            DBESTCIV->setCurrentIndex(0);
            Grava("ESTCIV", 0);
        }
        for (QWidget* w : QList<QWidget*>{lbCODSEX, DBCODSEX, lbESTCIV, DBESTCIV})
            w->hide();
    } else {
        lb_TipoEntidade->hide();
        cb_TipoEntidade->hide();
        DBENTISE->hide();
        // Also called by DBFLGTIPChange before this method; the registration fields of the
        // addresses are not kept for a natural person.
        LimpaInscricaoEnderecos();
        Fichario->setTabVisible(Fichario->indexOf(tsCreditScore),
                                m_dm->ConfigTexto(QStringLiteral("CREDIT_SCORE")) == QLatin1String("T"));
        if (!une) {
            lbNOMCLI->setText(QStringLiteral("Nome:"));
            lbULTNOM->setText(QStringLiteral("Sobrenome:"));
        } else {
            lbNOMCLI->setText(QStringLiteral("Nome completo (Nome/Sobrenome):"));
            DBNOMCLI->setFixedWidth(526);
            DBULTNOM->hide();
            lbULTNOM->hide();
            // Joined only if it is not joined yet. A load clears the flag beforehand, as the
            // stored name comes in two parts.
            if (!m_nomeUnido)
                UnirNome(true);
        }
        for (QWidget* w : QList<QWidget*>{lbNUMDOCEND, DBNUMDOCEND, lbINSMUNEND, DBINSMUNEND})
            w->hide();
        DBINSESTEND->show();
        Fichario->setTabText(3, QStringLiteral("S&PC"));
        Fichario->setTabText(4, QStringLiteral("P&arentes"));
        pcSPC->setCurrentIndex(0);
        lbDATNAS->setText(QStringLiteral("Nascimento:"));
        gbConjuge->setTitle(QStringLiteral("Cônjuge:"));
        if (m_dm->Parentes->Active()) {
            m_dm->Parentes->FieldByName(QStringLiteral("CONTAT")).DisplayLabel = QStringLiteral("Parentes");
            m_dm->Parentes->FieldByName(QStringLiteral("CODREL")).DisplayLabel = QStringLiteral("Grau Parentesco");
        }
        for (QWidget* w : QList<QWidget*>{lbNUMCEL, DBNUMCEL, lbEMAIL, DBEMAIL, lbCODSEX, DBCODSEX})
            w->show();
        // A partner that was a company has marital status 0, which a natural person may not have,
        // so it becomes 1, single.
        if (Campo("ESTCIV") == QLatin1String("0")) {
            const QSignalBlocker b(DBESTCIV);
            DBESTCIV->setCurrentIndex(DBESTCIV->findData(QStringLiteral("1")));
            Grava("ESTCIV", 1);
        }
        lbESTCIV->show();
        DBESTCIV->show();
        const QString estciv = Campo("ESTCIV");
        // Married (2) and stable union (5) are the two statuses with a spouse.
        if (estciv == QLatin1String("2") || estciv == QLatin1String("5")) {
            const int sexcon = SexoConjuge(Campo("CODSEX").toInt());
            if (Campo("SEXCON") != QString::number(sexcon))
                Grava("SEXCON", sexcon);
            gbConjuge->show();
            // The title depends on whether the spouse group is visible, so it is updated after the
            // group has been shown.
            AtualizaTituloContatos();
            gbConjugeSPC->show();
        } else {
            // Without a spouse the spouse's sex goes back to 0, so a change of status leaves no
            // trace of the former one.
            if (Campo("SEXCON") != QLatin1String("0"))
                Grava("SEXCON", 0);
            gbConjuge->hide();
            gbConjugeSPC->hide();
        }
    }
}

void TfrmParceiro::DBFLGTIPChange()
{
    TdmParceiro* dm = m_dm;
    // 1.
    if (!dm->Enderecos->Active() && !dm->FilialCarregada().isEmpty())
        dm->Reabre(dm->Enderecos);
    // Repeated inside AplicaTipoPessoaFisica; here it also runs when the list has no selected item
    // and the adaptation below is skipped.
    if (FlgTipCombo() == QLatin1String("0"))
        LimpaInscricaoEnderecos();
    // 2.
    if (DBFLGTIP->currentIndex() >= 0) {
        AplicaTipoPessoaFisica(FlgTipCombo() == QLatin1String("0"));
        const bool juridica = FlgTipCombo() == QLatin1String("1");
        for (QWidget* w : QList<QWidget*>{lbPOREMP, DBPOREMP, lbTIPEMP, DBTIPEMP})
            w->setVisible(juridica);
    }
    // 3. Extra dates.
    bool algumaData = false;
    // Each extra date is in use only when the configuration gives it a caption. Its edit also
    // needs edit mode, while the group around them is enabled by the caption and the right to
    // change alone.
    const QList<std::tuple<QLabel*, QLineEdit*, const char*>> datas{
        {lbDATA01, DBDATA01, "DATA1"}, {lbDATA02, DBDATA02, "DATA2"}, {lbDATA03, DBDATA03, "DATA3"}};
    const bool pode = PodeAlterarParceiro();
    for (const auto& [rotulo, edit, coluna] : datas) {
        const QString legenda = dm->ConfigTexto(QString::fromLatin1(coluna));
        rotulo->setText(legenda);
        const bool habilita = !legenda.isEmpty() && pode;
        edit->setEnabled(habilita && m_editando);
        algumaData = algumaData || habilita;
    }
    gbDatas->setEnabled(algumaData);
    // 4.
    lb_TipoEntidade->setVisible(FlgTipCombo() == QLatin1String("2"));
    cb_TipoEntidade->setVisible(FlgTipCombo() == QLatin1String("2"));
    DBENTISE->setVisible(FlgTipCombo() == QLatin1String("2") && Campo("DETTIP") == QLatin1String("E"));
    // 5.
    AtualizaTituloContatos();
    VerificaCRC(FlgTipCombo());
    // Shows the fields the rules have written. It also selects the person type from the row again,
    // so FLGTIP must have been stored before this method runs.
    MostraCliente();
}

void TfrmParceiro::DBFLGTIPCloseUp()
{
    PosicionaPainelConjuge();
    // Compared with the stored type before it is overwritten: choosing the same type again keeps
    // the spouse data, while a real change clears it, since the group means a spouse for one type
    // and a contact for another.
    if (FlgTipCombo() != Campo("FLGTIP"))
        LimpaDadosConjuge();
    // The combo is bound to FLGTIP: the choice is written in any case.
    Grava("FLGTIP", FlgTipCombo().toInt());
}

void TfrmParceiro::DBESTCIVCloseUp()
{
    // The panel follows the combo, so this can come before the field is written.
    PosicionaPainelConjuge();
    const QString anterior = Campo("ESTCIV");
    // OLDESTCIV remembers the status before the last change. With ESTCIV 2 and OLDESTCIV empty,
    // choosing 1 clears the spouse data and stores 2 there; choosing 2 again then matches it and
    // clears nothing more.
    if (EstCivCombo() != Campo("OLDESTCIV")) {
        LimpaDadosConjuge();
        Grava("OLDESTCIV", anterior.isEmpty() ? QVariant() : QVariant(anterior.toInt()));
    }
    // The combo is bound to ESTCIV: the choice is written in any case.
    Grava("ESTCIV", EstCivCombo().toInt());
}

void TfrmParceiro::DBESTCIVChange()
{
    // Outside an edit, or for a partner that is not a natural person, there is no marital status
    // to apply.
    if (!Editavel(m_dm->Clientes) || FlgTipCombo() != QLatin1String("0"))
        return;
    const QString estado = EstCivCombo();
    // The spouse rules are not applied for an undefined status; the user is taken back to the
    // combo. The blocker keeps the return to the first tab from running its gate.
    if (estado == QLatin1String("0") && DBESTCIV->isEnabled()) {
        MostraMensagem(QStringLiteral("Pessoa Física não pode ter Estado Civil Indefinido!"), QStringLiteral("Erro"), 0);
        {
            const QSignalBlocker b(Fichario);
            Fichario->setCurrentWidget(tsIdentificacao);
        }
        DBESTCIV->setFocus();
        return;
    }
    const bool conjuge = estado == QLatin1String("2") || estado == QLatin1String("5");
    // The group is shown or hidden before the title is updated, because the title reads its
    // visibility.
    gbConjuge->setVisible(conjuge);
    AtualizaTituloContatos();
    gbConjugeSPC->setVisible(conjuge);
    if (conjuge) {
        // The spouse panel opens: the spouse's sex opposite to the partner's.
        const int sexcon = SexoConjuge(Campo("CODSEX").toInt());
        if (Campo("SEXCON") != QString::number(sexcon))
            Grava("SEXCON", sexcon);
    } else if (Campo("SEXCON") != QLatin1String("0")) {
        Grava("SEXCON", 0);
    }
    MostraCliente();
}

void TfrmParceiro::DBFLGTIPExit()
{
    TdmParceiro* dm = m_dm;
    if (!dm->Enderecos->Active() && !dm->FilialCarregada().isEmpty())
        dm->Reabre(dm->Enderecos);
    // Called by eventFilter when the focus leaves the person type, the state registration or the
    // document type, since the address registration depends on all three.
    const bool fisica = FlgTipCombo() == QLatin1String("0");
    lbINSESTEND->setText(fisica ? QStringLiteral("Inscrição Rural/Outros") : QStringLiteral("Inscr. Estadual:"));
    for (QWidget* w : QList<QWidget*>{lbNUMDOCEND, DBNUMDOCEND, lbINSMUNEND, DBINSMUNEND})
        w->setVisible(!fisica);
    TZQuery* e = dm->Enderecos;
    if (!e->Active() || e->IsEmpty() || !dm->Clientes->Active() || dm->Clientes->IsEmpty())
        return;
    // The filter sees the focus leave before the edit itself handles it, so the text just typed is
    // written to the row here; otherwise the copy below would take the previous value.
    GravaVinculoDe(DBINSEST);
    // A company's state registration is repeated on its address. With an RG as document it is not
    // copied.
    if (!fisica && Campo("TIPDOC").trimmed().toUpper() != QLatin1String("RG"))
        CopiaInscricaoEndereco();
    // The address row has to be in edit for the cleaning that follows.
    if (e->State() == TZDataSetState::dsBrowse)
        e->Edit();
    if (fisica)
        LimpaInscricaoEnderecos();
}

void TfrmParceiro::DBCODPAIExit()
{
    if (!m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
        return;
    // Derives the foreign mark from the country shown in the combo. An empty combo also differs
    // from Brazil and gives 'T', so the country has to be selected before this is called.
    Grava("ESTRAN", DBCODPAI->currentData().toString() != Brasil ? QStringLiteral("T") : QStringLiteral("F"));
}

void TfrmParceiro::cb_TipoEntidadeCloseUp()
{
    // 'E' is the entity type with the tax exemption. Choosing it shows the box and ticks it;
    // choosing another hides the box and leaves the stored mark alone.
    const bool isenta = cb_TipoEntidade->currentData().toString() == QLatin1String("E");
    DBENTISE->setVisible(isenta);
    if (isenta) {
        DBENTISE->setChecked(true);
        Grava("ENTISE", QStringLiteral("T"));
    }
}

void TfrmParceiro::DBNAODIVClick()
{
    // The limit belongs to the exemption: without the tick it is locked, greyed and cleared, so
    // that no invisible limit stays in force. An already empty limit is not written again.
    if (DBNAODIV->isChecked()) {
        DBLIMCHE->setReadOnly(false);
        Pinta(DBLIMCHE, QPalette::Base);
    } else {
        DBLIMCHE->setReadOnly(true);
        Pinta(DBLIMCHE, QPalette::Button);
        if (!Campo("LIMCHE").isEmpty())
            Grava("LIMCHE", QVariant());
    }
}

void TfrmParceiro::DBDESCONExit()
{
    // eventFilter calls this through a zero timer: the filter runs before the edit handles the
    // loss of focus, and DESCON would still hold the old value.
    CorTipoDesconto();
    if (m_dm->Clientes->Active() && !m_dm->Clientes->IsEmpty()
        && m_dm->Clientes->FieldByName(QStringLiteral("DESCON")).AsCurrency() == Currency())
        Grava("TIPDES", QVariant());
}

void TfrmParceiro::UnirNome(bool unir)
{
    // With no partner the flag must stay as it is, or it would claim a join that did not take
    // place.
    if (!m_dm->Clientes->Active() || m_dm->Clientes->IsEmpty())
        return;
    QString nomcli = Campo("NOMCLI");
    QString ultnom = Campo("ULTNOM");
    if (unir) {
        // Both texts are passed by reference and changed in place; the two lines at the end write
        // back whatever results from it.
        UneNomeSobrenome(nomcli, ultnom);
        m_nomeUnido = true;
    } else {
        SeparaNomeCompleto(Campo("NOMCLI"), nomcli, ultnom);
        m_nomeUnido = false;
    }
    // An empty part is stored as null and not as an empty text.
    Grava("NOMCLI", nomcli.isEmpty() ? QVariant() : QVariant(nomcli));
    Grava("ULTNOM", ultnom.isEmpty() ? QVariant() : QVariant(ultnom));
}

// The month counters of the credit-protection data shown as years and months (the save
// stores them back from these boxes).
void TfrmParceiro::MostraTemposSpc()
{
    const QList<std::tuple<const char*, QSpinBox*, QSpinBox*>> tempos{{"ATUMES", se_AnoTra, se_MesTra},
                                                                      {"MORMES", se_AnoMor, se_MesMor},
                                                                      {"CASMES", se_AnoCas, se_MesCas},
                                                                      {"ANTMES", se_AnoAnt, se_MesAnt}};
    // Each counter holds a number of months: 30 is shown as 2 years and 6 months. A closed
    // dataset, a missing column or a null shows 0 and 0.
    for (const auto& [campo, anos, meses] : tempos) {
        const TZField* m = m_dm->SPC->Active() ? m_dm->SPC->FindField(QString::fromLatin1(campo)) : nullptr;
        const int total = m ? int(m->AsInteger()) : 0;
        // The boxes are blocked so that filling them is not taken for a change by the user.
        const QSignalBlocker a(anos), b(meses);
        anos->setValue(total / 12);
        meses->setValue(total % 12);
    }
}

void TfrmParceiro::LimpaDadosConjuge()
{
    // The spouse's key, name, document, birth date and contacts go to null, while the sex goes to
    // 0, its code for undefined.
    for (const char* c : {"FILCON", "CODCON", "CONJUG", "DOCCON", "NASCON", "E_MCON", "DDTCON", "TELCON", "DDCCON", "CELCON"})
        Grava(c, QVariant());
    Grava("SEXCON", 0);
    TZQuery* spc = m_dm->SPC;
    if (spc->Active()) {
        // The credit-protection row normally stays in edit or insert after the load; it is put in
        // edit here only when it is at rest. An empty dataset gets no row from this.
        if (spc->State() == TZDataSetState::dsBrowse && !spc->IsEmpty())
            spc->Edit();
        if (Editavel(spc))
            for (const char* c : {"ANTMES", "CONOCU", "CARPRC", "FIRCON", "SALBAC", "ENDCO1", "ENDCO2", "TELCON", "RGCONJ",
                                  "NUMCOC", "SERCAC", "CASMES"})
                spc->FieldByName(QString::fromLatin1(c)).Clear();
    }
    // CASMES and ANTMES have just been cleared, and the year and month boxes have to show it.
    MostraTemposSpc();
}

void TfrmParceiro::AtualizaTituloContatos()
{
    // For a natural person the title depends on whether the spouse group is shown. isVisibleTo
    // answers for the group itself even while its tab is not the current one, where isVisible
    // would be false.
    if (FlgTipCombo() != QLatin1String("0"))
        gbContatos->setTitle(QStringLiteral("Demais Contatos"));
    else
        gbContatos->setTitle(gbConjuge->isVisibleTo(this) ? QStringLiteral("Outros Parentes") : QStringLiteral("Parentes"));
}

// Paints the fields that the configuration requires and greys those closed to the user. It only
// colours; the refusal of an empty field is not made here. Its last step does change data, in the
// current address, so it must run with the addresses already placed on the right row.
void TfrmParceiro::DestacaCamposObrigatorios()
{
    TdmParceiro* dm = m_dm;
    // Reads a yes/no column of the configuration; an unset one counts as no.
    const auto cfg = [dm](const char* c) { return dm->ConfigTexto(QString::fromLatin1(c)) == QLatin1String("T"); };
    if (!TemPermissao(155))
        Pinta(DBCODEXT, QPalette::Button);
    else
        PintaObrigatorio(DBCODEXT, cfg("CLICODEXT"));
    // The same columns hold the captions of the extra dates in DBFLGTIPChange.
    PintaObrigatorio(DBDATA01, cfg("DATA1"));
    PintaObrigatorio(DBDATA02, cfg("DATA2"));
    PintaObrigatorio(DBDATA03, cfg("DATA3"));
    PintaObrigatorio(DBCODSEX, cfg("CLI_CODSEX"));
    PintaObrigatorio(DBESTCIV, cfg("CLI_ESTCIV"));
    const QList<std::pair<QComboBox*, const char*>> categorias{{DBCATEG1, "CLI_CATEG1"}, {DBCATEG2, "CLI_CATEG2"}, {DBCATEG3, "CLI_CATEG3"}};
    for (const auto& [c, coluna] : categorias) {
        // Without permission 160 the user cannot fill in a category, so it is greyed instead of
        // marked as required.
        if (!TemPermissao(160))
            Pinta(c, QPalette::Button);
        else
            PintaObrigatorio(c, cfg(coluna));
    }
    PintaObrigatorio(DBDATNAS, cfg("CLI_DATNAS"));
    PintaObrigatorio(DBDOCCON, cfg("CLI_DOCCON"));
    PintaObrigatorio(DBNASCONCli, cfg("CLI_NASCON"));
    PintaObrigatorio(DBNUMFON, cfg("CLI_NUMFON"));
    const auto parametro = [dm](const char* nome) {
        // These two rules are numeric system parameters of the current branch, not columns of the
        // configuration. Only the value 2 makes the field required; a missing parameter does not.
        const auto p = TFabricaParamCfgSistema::CriaParamNum(dm->Conexao(), QString::fromLatin1(nome), FilialAtual,
                                                            QString(), QString(), QString());
        return p && p->Valor == Currency(2);
    };
    PintaObrigatorio(DBEMAIL, parametro("OBRIG_EMAIL"));
    PintaObrigatorio(DBNUMCEL, parametro("OBRIG_CELULAR"));
    // Decided by the text shown, in capitals, and not by the country code. A combo without a
    // selection therefore counts as foreign.
    const bool brasil = DBCODPAI_END->currentText().toUpper() == QLatin1String("BRASIL");
    // State, city and DBCODIBG are marked in both branches. What changes is the street, required
    // only of a foreign address with CLI_ENDERE set.
    if (!brasil && cfg("CLI_ENDERE")) {
        for (QWidget* w : QList<QWidget*>{cbUF, edNOMCID, DBCODIBG, DBENDERECli})
            PintaObrigatorio(w, true);
    } else {
        for (QWidget* w : QList<QWidget*>{cbUF, edNOMCID, DBCODIBG})
            PintaObrigatorio(w, true);
        PintaObrigatorio(DBENDERECli, false);
        PintaObrigatorio(DBNUMEROCli, false);
    }
    PintaObrigatorio(DBCONJUGCli, cfg("CLI_CONJUG"));
    for (QWidget* w : QList<QWidget*>{DBSEXCON, DBDDTCON, DBTELCON, DBE_MCON})
        PintaObrigatorio(w, cfg("CLI_CONTAT"));
    PintaObrigatorio(DBNUMDOC, cfg("USADOC"));
    // The state registration: required unless the stored partner is foreign.
    TZQuery* est = dm->qrEstrangeiro;
    // Asks the database by key and not the row on the screen, so a change of country that has not
    // been saved does not count yet.
    est->Close();
    est->ParamByName(QStringLiteral("PFILCLI")).SetValue(Campo("FILCLI"));
    est->ParamByName(QStringLiteral("PCODCLI")).SetValue(Campo("CODCLI"));
    est->Open();
    // A new partner has no stored row, and an empty result counts as not foreign, so the
    // registration stays required if the configuration says so.
    const bool estrangeiro = !est->IsEmpty() && est->Fields(0).AsString() == QLatin1String("T");
    est->Close();
    PintaObrigatorio(DBINSEST, cfg("CLI_INSEST") && !estrangeiro);
    if (cfg("CLI_CODCEP")) {
        PintaObrigatorio(DBCODCEPCLI, true);
    } else {
        PintaObrigatorio(DBCODCEPCLI, false);
        PintaObrigatorio(DBCODLOGCli, false);
    }
    PintaObrigatorio(DBISENTO, true);
    // A foreign-marked address with Brazil as country loses the country.
    TZQuery* e = dm->Enderecos;
    if (e->Active() && !e->IsEmpty() && e->FieldByName(QStringLiteral("FLGNAC")).AsString() == QLatin1String("T")
        && e->FieldByName(QStringLiteral("CODPAI")).AsString() == Brasil) {
        if (e->State() == TZDataSetState::dsBrowse)
            e->Edit();
        // The address needs to be in edit before the field is cleared; a row already being
        // inserted or edited is left as it is.
        e->FieldByName(QStringLiteral("CODPAI")).Clear();
    }
}

// ---------------------------------------------------------------------------------------
// Keys

bool TfrmParceiro::eventFilter(QObject* objeto, QEvent* evento)
{
    // Sees the events of the children before they do; returning true keeps the event from them.
    // Focus events come first and pass on in any case. Keys then go through the grids' own
    // handling, the function keys, Escape, Enter and at last the limits on what can be typed, so a
    // key taken by an earlier step does not reach the later ones.
    auto* w = qobject_cast<QWidget*>(objeto);
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        // Name edits are trimmed when entered and left.
        if (w == DBNOMCLI || w == DBULTNOM || w == DBCONJUGCli || w == DBTELCON || w == DBCELCON || w == DBE_MCON) {
            // The spouse's e-mail is trimmed on entry only.
            if (w == DBE_MCON && evento->type() == QEvent::FocusOut)
                return false;
            auto* e = static_cast<QLineEdit*>(w);
            const QString t = e->text().trimmed();
            // Written only when there is something to trim, so the cursor and the selection are
            // not lost for nothing.
            if (t != e->text()) {
                e->setText(t);
                // setText clears the modified mark of a line edit. It is set again so that the
                // trimmed text still counts as changed.
                e->setModified(true);
            }
        }
        if (w)
            FocoEnderecoDocumento(w, evento->type() == QEvent::FocusIn);
        if (evento->type() == QEvent::FocusOut) {
            if (w == DBFLGTIP || w == DBINSEST || w == DBTIPDOC)
                DBFLGTIPExit();
            else if (w == DBDESCON)
                QTimer::singleShot(0, this, [this] { DBDESCONExit(); });
        }
        // The controls need their focus events themselves, so they are passed on.
        return false;
    }
    // The two grids have keys of their own, tried before the general shortcuts.
    if (evento->type() == QEvent::KeyPress && w && (w == grParentes || w == grVeiculos)
        && TeclaGrade(w, static_cast<QKeyEvent*>(evento)))
        return true;
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    const int tecla = k->key();
    // Function keys act only when their button is enabled; the key is consumed.
    const QList<QPair<int, QWidget*>> atalhos{{Qt::Key_F4, btnBusca}, {Qt::Key_F10, BtnNovo}, {Qt::Key_F12, OkBtn},
                                              {Qt::Key_F6, btDesativa}};
    for (const auto& [f, botao] : atalhos)
        if (tecla == f) {
            // With the button disabled or hidden the key is passed on to the control. All four are
            // buttons, which makes the cast valid, and click runs the same path as the mouse.
            if (!botao->isEnabled() || !botao->isVisible())
                return false;
            static_cast<QAbstractButton*>(botao)->click();
            return true;
        }
    if (tecla == Qt::Key_Escape) {
        // Escape works in two steps: the first leaves the partner under edit, with the question
        // about changes, and the next closes the window.
        if (btnDesfaz->isEnabled())
            btnDesfazClick();
        else
            close();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // Enter belongs to the control in multi-line texts and in grids. A cell editor is a child
        // of the grid's viewport, whose parent is the grid, so the test goes up two levels.
        const bool ficaNoControle = qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                                    || qobject_cast<QAbstractItemView*>(w)
                                    || (w && qobject_cast<QAbstractItemView*>(w->parentWidget()))
                                    || (w && w->parentWidget() && qobject_cast<QAbstractItemView*>(w->parentWidget()->parentWidget()));
        if (!ficaNoControle && w) {
            if (w == EditCodigo) {
                // The exit rule runs once, after the focus moved on (the load then puts it
                // on the name).
                {
                    const QSignalBlocker b(EditCodigo);
                    focusNextChild();
                }
                // Tested after the focus moved, since a partner may have been loaded by then.
                if (!m_editando)
                    EditCodigoExit();
                return true;
            }
            // In the other controls Enter moves on like Tab.
            focusNextChild();
            return true;
        }
        return false;
    }
    const QString texto = k->text();
    // A backslash is not accepted in a control of this window.
    if (texto == QLatin1String("\\"))
        return true;
    // Shortcuts (Ctrl+A selects all, Ctrl+C copies...) are the edit's own.
    if (SomenteDigitos(objeto) && !(k->modifiers() & Qt::ControlModifier)) {
        // Editing and movement keys pass, as do keys without text, so the digit edits can still be
        // corrected and left.
        if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Left || tecla == Qt::Key_Right || tecla == Qt::Key_Tab
            || tecla == Qt::Key_Delete || tecla == Qt::Key_Home || tecla == Qt::Key_End || texto.isEmpty())
            return false;
        // isDigit is also true for the digits of other scripts, so the character must be ASCII as
        // well. Anything else beeps and is swallowed.
        if (!(texto.size() == 1 && texto.at(0).isDigit() && texto.at(0).unicode() < 128)) {
            QApplication::beep();
            return true;
        }
    }
    // The apostrophe is refused without a beep in the alternative code and in the city.
    if ((w == DBCODEXT || w == edNOMCID) && texto == QLatin1String("'"))
        return true;
    if (texto.size() == 1 && w) {
        QChar c = texto.at(0);
        // The rule may change the character it receives: a null one is dropped silently and code
        // 7, the bell, is dropped with a beep. Otherwise the key goes on to the control unchanged,
        // because the event itself is not modified.
        LimitaDigitacaoNumerica(c, w);
        if (c.unicode() == 7)
            QApplication::beep();
        if (c.isNull() || c.unicode() == 7)
            return true;
    }
    return false;
}
