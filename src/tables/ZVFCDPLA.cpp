/*
 * Edits payment plans one at a time: a plan picked in Localiza, or a new one, opens in seven tabs
 * of controls bound to the Planos dataset, with branch rows and permitted cards in two grids. The
 * constructor builds the controls, opens the data, connects the signals and binds the fields, in
 * that order. Leaving Localiza or pressing the new button leads to EditaPlano, and m_editando then
 * steers the focus handling in eventFilter. HabilitaEdicao decides what can be used and MudaCor
 * paints from that state, so painting follows enabling. Applicability 4 has its own rule, which
 * locks controls and resets fields.
 */
#include "ZVFCDPLA.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDPLA.h"
#include "ZVUCDPLA.h"
#include "ZVDDOMIN.h"
#include "ZVFAchaBase.h"
#include "ZVUDataSet.h"
#include "ZVUExportaGrade.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUTelaControles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Runs during static initialisation, before main, so it only stores the name and the factory; the
// window itself is built when the lambda is called with a parent.
static TRegistraJanela s_registro("frmPlanos", [](QWidget* pai) -> QWidget* { return new TfrmPlanos(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
const QString kAviso = QStringLiteral("Aviso");

template <class T>
T* NomeiaPla(T* w, const char* nome)
{
    // MudaCor skips controls without an object name, so an edit or list created without this
    // helper would not be painted with the others.
    w->setObjectName(QString::fromLatin1(nome));
    // The window decides when a bound control may be used.
    w->setProperty("HabilitacaoDaJanela", true);
    return w;
}

QLineEdit* EditPla(QWidget* pai, const char* nome) { return NomeiaPla(new QLineEdit(pai), nome); }
QComboBox* ComboPla(QWidget* pai, const char* nome) { return NomeiaPla(new QComboBox(pai), nome); }
QCheckBox* CaixaPla(QWidget* pai, const QString& texto, const char* nome) { return NomeiaPla(new QCheckBox(texto, pai), nome); }

QToolButton* BotaoPla(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = NomeiaPla(new QToolButton(pai), nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Info-background (required), window (editable), button face (disabled or read-only), or
// the panel's own colour.
void PintaPla(QWidget* w, QPalette::ColorRole papel)
{
    // Base and Button are both set because edits draw their background from the first and lists,
    // depending on the style, from the second. The colour is read from the application palette,
    // not from the widget's own, so a repaint does not build on an earlier colour.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    p.setColor(QPalette::Button, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// The items of a list with their stored values ("Venda" -> "0"), as the field keeps them.
void FixosPla(QComboBox* c, TZQuery* ds, const char* campo, const QStringList& itens, const QStringList& valores)
{
    // The two lists run in parallel: the value at a position belongs to the item at the same
    // position, so they must have the same length and order.
    VinculaCampo(c, ds, QString::fromLatin1(campo))->DefineValoresCombo(itens, valores);
}

// Stored values for lists whose field keeps the position of the item: Numeros(3) gives "0", "1"
// and "2".
QStringList Numeros(int quantos)
{
    QStringList r;
    for (int i = 0; i < quantos; ++i)
        r << QString::number(i);
    return r;
}

// A domain list tied to its field; an empty item first when the value may stay empty.
void DominioPla(QComboBox* c, TZQuery* ds, const char* campo, int dominio, bool vazio, const QString& filtro = QString())
{
    if (filtro.isEmpty())
        PreencheComboDominio(c, dominio);
    else
        PreencheComboDominioFiltro(c, dominio, filtro);
    // The domain helper has put texts and codes into the list; they are read back here to give the
    // binding the same pairs. With vazio an empty text and an empty code go in front, so index 0
    // means no choice and the items of the domain start at 1.
    QStringList itens, valores;
    if (vazio) {
        itens << QString();
        valores << QString();
    }
    for (int i = 0; i < c->count(); ++i) {
        itens << c->itemText(i);
        valores << c->itemData(i).toString();
    }
    VinculaCampo(c, ds, QString::fromLatin1(campo))->DefineValoresCombo(itens, valores);
}

// The controls whose fields the applicability 4 zeroes, and those it greys with them.
const char* const CamposZeradosPla[] = {"NROMES", "ATRMAX", "MEDMAX", "PZOMIN", "PZOMAX", "PZOIDE", "ABAMIN",
                                         "ABAMAX", "VLRMIN", "VLRMAX", "PRAMIN", "PRIMIN", "DE1MIN", "PRAMAX",
                                         "PRIMAX", "DE1MAX", "PARMIN", "PARMAX", "MINPAR"};
} // namespace

// A null dm means the module from CriaDmPlanos. ReCarregaForm fills Localiza and so needs the
// controls of MontaTela; FormShow comes last because it binds the controls to the fields that
// ReCarregaForm has opened and formatted.
TfrmPlanos::TfrmPlanos(QWidget* pai, TdmPlanos* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmPlanos())
{
    setObjectName(QStringLiteral("frmPlanos"));
    setWindowTitle(QStringLiteral("Tabela de Planos"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    ReCarregaForm();
    Conecta();
    FormShow();
}

TfrmPlanos::~TfrmPlanos()
{
    // Serves a window destroyed while its tables are still open. On the normal way out closeEvent
    // has closed them, and the test keeps that work from being repeated.
    if (m_dm->Planos->Active()) {
        HabilitaPainel(pnlFilhoPla, 1);
        m_dm->FechaTabelas();
    }
}

// ------------------------------------------------------------------ screen

void TfrmPlanos::MontaTela()
{
    auto* l = new QVBoxLayout(this);
    l->addWidget(MontaCabecalho());
    MontaPainel();
    l->addWidget(pnlFilhoPla);
    // Has to follow MontaPainel: the tabs are created without a parent, and only addTab brings
    // them and their controls under this window, where findChildren reaches them. A control added
    // later would miss the Enter, function key and focus handling of eventFilter.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

QWidget* TfrmPlanos::MontaCabecalho()
{
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("ButtonPanel"));
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Plano:"), barra));
    Localiza = NomeiaPla(new QComboBox(barra), "Localiza");
    Localiza->setMinimumWidth(200);
    l->addWidget(Localiza);
    BtnNovo = BotaoPla(barra, QStringLiteral("&Novo"), "BtnNovo", S("Novo registro. Via teclado use F10"));
    BtnDesfaz = BotaoPla(barra, QStringLiteral("&Desfaz"), "BtnDesfaz", S("Cancelar edição do registro. Via teclado use Esc"));
    BtnDesativa = BotaoPla(barra, QStringLiteral("D&esativa"), "BtnDesativa", S("Desativar plano. Via teclado use F6."));
    OkBtn = BotaoPla(barra, QStringLiteral("O&K"), "OkBtn", S("Gravar o registro. Via teclado use F12"));
    for (QToolButton* b : {BtnNovo, BtnDesfaz, BtnDesativa, OkBtn})
        l->addWidget(b);
    l->addStretch();
    return barra;
}

void TfrmPlanos::MontaPainel()
{
    pnlFilhoPla = new QWidget(this);
    pnlFilhoPla->setObjectName(QStringLiteral("pnlFilhoPla"));
    auto* g = new QGridLayout(pnlFilhoPla);
    DBFILUSU = ComboPla(pnlFilhoPla, "DBFILUSU");
    DBCODUSU = EditPla(pnlFilhoPla, "DBCODUSU");
    DBCODUSU->setReadOnly(true);
    DBDESPGT = EditPla(pnlFilhoPla, "DBDESPGT");
    DesativadoPla = new QLabel(QStringLiteral("Desativado"), pnlFilhoPla);
    DesativadoPla->setObjectName(QStringLiteral("DesativadoPla"));
    DesativadoPla->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    DesativadoPla->setVisible(false);
    g->addWidget(new QLabel(S("Código:"), pnlFilhoPla), 0, 0);
    g->addWidget(DBFILUSU, 0, 1);
    g->addWidget(DBCODUSU, 0, 2);
    g->addWidget(DesativadoPla, 0, 3);
    g->addWidget(new QLabel(S("Descrição:"), pnlFilhoPla), 1, 0);
    g->addWidget(DBDESPGT, 1, 1, 1, 3);
    Fichario = new QTabWidget(pnlFilhoPla);
    Fichario->setObjectName(QStringLiteral("Fichario"));
    // Each builder returns a page without a parent, and addTab hands it to the Fichario. The page
    // pointers are kept because the applicability rule finds its tabs with indexOf, so it does not
    // depend on the order of the addTab calls.
    tsCaracteristicas = MontaCaracteristicas();
    tsCondicoes = MontaCondicoes();
    tsTaxas = MontaTaxas();
    tsRenegociacao = MontaRenegociacao();
    tsMeios = MontaMeios();
    tsFiliais = MontaFiliais();
    tsCategorias = MontaCategorias();
    Fichario->addTab(tsCaracteristicas, S("Carac&terísticas"));
    Fichario->addTab(tsCondicoes, S("Con&dições"));
    Fichario->addTab(tsTaxas, S("Ta&xas"));
    Fichario->addTab(tsRenegociacao, S("&Renegociação"));
    Fichario->addTab(tsMeios, S("&Meios de Pagamento"));
    Fichario->addTab(tsFiliais, S("&Filiais/Unidades"));
    Fichario->addTab(tsCategorias, S("&Categoria de Cliente"));
    g->addWidget(Fichario, 2, 0, 1, 4);
}

QWidget* TfrmPlanos::MontaCaracteristicas()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsCaracteristicas"));
    auto* g = new QGridLayout(p);
    DBAPEPGT = EditPla(p, "DBAPEPGT");
    DBNivUsuPla = ComboPla(p, "DBNivUsuPla");
    DBCODCOB = ComboPla(p, "DBCODCOB");
    DBTIPPLA = ComboPla(p, "DBTIPPLA");
    DBPERIOD = EditPla(p, "DBPERIOD");
    DBATRMAX = EditPla(p, "DBATRMAX");
    DBMEDMAX = EditPla(p, "DBMEDMAX");
    DBNROMES = EditPla(p, "DBNROMES");
    lbNROMES = new QLabel(S("Nº de Meses:"), p);
    DBAPLICA = ComboPla(p, "DBAPLICA");
    DBPREINF = ComboPla(p, "DBPREINF");
    lcNatureza = ComboPla(p, "lcNatureza");
    DBcodext = EditPla(p, "DBcodext");
    DBCARFAT = EditPla(p, "DBCARFAT");
    DBFLGESP = CaixaPla(p, QStringLiteral("Parcelas Livres"), "DBFLGESP");
    DBCARONL = CaixaPla(p, QStringLiteral("On Line"), "DBCARONL");
    DBSOBNEG = CaixaPla(p, S("Disponível somente para negociação autorizada"), "DBSOBNEG");
    // One pair of label and control per grid row. The label of DBNROMES is empty here because the
    // member lbNROMES takes its place, so that DBTIPPLAChange can hide label and edit together.
    // The 13 pairs fill rows 0 to 12 and the check boxes go to rows 13 and 14; they move down by
    // themselves when a pair is added.
    const QList<std::pair<QString, QWidget*>> linhas{
        {QStringLiteral("Apelido:"), DBAPEPGT}, {S("Nível Autorizado:"), DBNivUsuPla}, {S("Tipo de Cobrança:"), DBCODCOB},
        {QStringLiteral("Tipo:"), DBTIPPLA}, {QStringLiteral("Intervalo entre Parcelas:"), DBPERIOD},
        {QStringLiteral("Maior Atraso:"), DBATRMAX}, {S("Maior Méd. Atraso:"), DBMEDMAX}, {QString(), DBNROMES},
        {QStringLiteral("Aplicabilidade:"), DBAPLICA}, {S("Preço informado:"), DBPREINF},
        {S("Natureza Padrão:"), lcNatureza}, {S("Código Externo:"), DBcodext},
        {S("Carência Faturamento (dias):"), DBCARFAT}};
    for (int i = 0; i < linhas.size(); ++i) {
        g->addWidget(linhas[i].second == DBNROMES ? lbNROMES : new QLabel(linhas[i].first, p), i, 0);
        g->addWidget(linhas[i].second, i, 1);
    }
    g->addWidget(DBFLGESP, linhas.size(), 0);
    g->addWidget(DBCARONL, linhas.size(), 1);
    g->addWidget(DBSOBNEG, linhas.size() + 1, 0, 1, 2);
    return p;
}

QWidget* TfrmPlanos::MontaCondicoes()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsCondicoes"));
    auto* g = new QGridLayout(p);
    g->addWidget(new QLabel(S("Mínimo"), p), 0, 1);
    g->addWidget(new QLabel(S("Máximo"), p), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Ideal"), p), 0, 3);
    // Puts the label in column 0 and the controls under the minimum, maximum and ideal headings of
    // columns 1 to 3. A null pointer leaves its cell empty, as for the rounding row, which has no
    // ideal value.
    const auto linha = [&](int r, const QString& rotulo, QWidget* a, QWidget* b, QWidget* c) {
        g->addWidget(new QLabel(rotulo, p), r, 0);
        if (a)
            g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
        if (c)
            g->addWidget(c, r, 3);
    };
    DBPRAMIN = EditPla(p, "DBPRAMIN"), DBPRAMAX = EditPla(p, "DBPRAMAX"), DBPRAIDE = EditPla(p, "DBPRAIDE");
    DBPRIMIN = EditPla(p, "DBPRIMIN"), DBPRIMAX = EditPla(p, "DBPRIMAX"), DBPRIIDE = EditPla(p, "DBPRIIDE");
    DBDE1MIN = EditPla(p, "DBDE1MIN"), DBDE1MAX = EditPla(p, "DBDE1MAX"), DBDE1IDE = EditPla(p, "DBDE1IDE");
    DBPARMIN = EditPla(p, "DBPARMIN"), DBPARMAX = EditPla(p, "DBPARMAX"), DBPARIDE = EditPla(p, "DBPARIDE");
    DBPZOMIN = EditPla(p, "DBPZOMIN"), DBPZOMAX = EditPla(p, "DBPZOMAX"), DBPZOIDE = EditPla(p, "DBPZOIDE");
    DBABAMIN = EditPla(p, "DBABAMIN"), DBABAMAX = EditPla(p, "DBABAMAX");
    // CriaData makes date controls, which MudaCor recognises by their QDateEdit type; they then
    // get the same name and mark as the other controls.
    DBDATMIN = NomeiaPla(TfrmAchaBase::CriaData(p, QStringLiteral("DBDATMIN")), "DBDATMIN");
    DBDATMAX = NomeiaPla(TfrmAchaBase::CriaData(p, QStringLiteral("DBDATMAX")), "DBDATMAX");
    DBVLRMIN = EditPla(p, "DBVLRMIN"), DBVLRMAX = EditPla(p, "DBVLRMAX");
    DBMINPAR = EditPla(p, "DBMINPAR"), DBINDDES = EditPla(p, "DBINDDES");
    btAvisoINDDES = BotaoPla(p, QStringLiteral("?"), "btAvisoINDDES");
    linha(1, S("1º Recebimento (dias)"), DBPRAMIN, DBPRAMAX, DBPRAIDE);
    linha(2, S("1º Recebimento (%)"), DBPRIMIN, DBPRIMAX, DBPRIIDE);
    linha(3, S("Desconto / Acréscimo"), DBDE1MIN, DBDE1MAX, DBDE1IDE);
    linha(4, S("Número de Parcelas"), DBPARMIN, DBPARMAX, DBPARIDE);
    linha(5, S("Prazo Médio"), DBPZOMIN, DBPZOMAX, DBPZOIDE);
    linha(6, QStringLiteral("Arredondamento"), DBABAMIN, DBABAMAX, nullptr);
    linha(7, QStringLiteral("Validade"), DBDATMIN, DBDATMAX, nullptr);
    linha(8, QStringLiteral("Valor de Venda"), DBVLRMIN, DBVLRMAX, nullptr);
    linha(9, S("Parcela Mínima"), DBMINPAR, nullptr, nullptr);
    linha(10, S("Índice do Desconto (%)"), DBINDDES, btAvisoINDDES, nullptr);
    g->addWidget(new QLabel(QStringLiteral("(Uso exclusivo no Zelvar POS)"), p), 9, 2, 2, 2);

    auto* titulos = new QGroupBox(S("Títulos Bancários"), p);
    titulos->setObjectName(QStringLiteral("gbTitulos"));
    auto* t = new QGridLayout(titulos);
    cbBaixaGrid = ComboPla(titulos, "cbBaixaGrid");
    spDiasBaixa = EditPla(titulos, "spDiasBaixa");
    cbProtestoGrid = ComboPla(titulos, "cbProtestoGrid");
    spDiasProtesto = EditPla(titulos, "spDiasProtesto");
    DBACRBOL = EditPla(titulos, "DBACRBOL");
    t->addWidget(new QLabel(S("Instrução de Baixa"), titulos), 0, 0);
    t->addWidget(cbBaixaGrid, 0, 1);
    t->addWidget(spDiasBaixa, 0, 2);
    t->addWidget(new QLabel(QStringLiteral("dias"), titulos), 0, 3);
    t->addWidget(new QLabel(S("Instrução de Protesto"), titulos), 1, 0);
    t->addWidget(cbProtestoGrid, 1, 1);
    t->addWidget(spDiasProtesto, 1, 2);
    t->addWidget(new QLabel(QStringLiteral("dias"), titulos), 1, 3);
    t->addWidget(new QLabel(S("Valor de acréscimo para venda com boleto"), titulos), 2, 0);
    t->addWidget(DBACRBOL, 2, 1);
    g->addWidget(titulos, 11, 0, 1, 4);
    return p;
}

QWidget* TfrmPlanos::MontaTaxas()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsTaxas"));
    auto* g = new QGridLayout(p);
    DBPERENT = EditPla(p, "DBPERENT"), DBPerComPla = EditPla(p, "DBPerComPla");
    DBFORMUL = ComboPla(p, "DBFORMUL"), DBCOMSOB = ComboPla(p, "DBCOMSOB");
    DBCODMOE = ComboPla(p, "DBCODMOE"), DBMOECOR = ComboPla(p, "DBMOECOR");
    lbMOECOR = new QLabel(S("Moeda Correção:"), p);
    DBVLTXMU = EditPla(p, "DBVLTXMU"), DBComboINTPMU = ComboPla(p, "DBComboINTPMU");
    DBACRDIA = EditPla(p, "DBACRDIA"), DBCARMAX = EditPla(p, "DBCARMAX");
    DBDESANT = EditPla(p, "DBDESANT"), DBDIAANT = EditPla(p, "DBDIAANT");
    DBJURTOT = CaixaPla(p, QStringLiteral("Juros sobre o total da Nota"), "DBJURTOT");
    DBJURTOT->setToolTip(S("Desmarcado: juros sobre as parcelas da nota, exceto a entrada"));
    DBFLGJUR = ComboPla(p, "DBFLGJUR");
    DBDIATIT = EditPla(p, "DBDIATIT"), DBCHRREC = EditPla(p, "DBCHRREC"), DBBONPGT = EditPla(p, "DBBONPGT");
    DESREC = CaixaPla(p, S("Desconto Antecipado Automático"), "DESREC");
    DBJURFLX = EditPla(p, "DBJURFLX"), DBDIAFLX = EditPla(p, "DBDIAFLX");
    DBDIAFLX->setMaxLength(5);
    DBDIAFLX->setToolTip(S("Dias flexíveis para prorrogação ou antecipação das parcelas"));
    const QList<std::tuple<QString, QWidget*, QString>> linhas{
        {S("Comissão Entrada:"), DBPERENT, QStringLiteral("%")}, {QStringLiteral("Demais:"), DBPerComPla, QStringLiteral("%")},
        {S("Fórmula:"), DBFORMUL, QString()}, {QStringLiteral("Sobre:"), DBCOMSOB, QString()},
        {QStringLiteral("Moeda Parcelas:"), DBCODMOE, QString()}, {QString(), DBMOECOR, QString()},
        {QStringLiteral("Multa Valor:"), DBVLTXMU, QString()}, {QStringLiteral("Tipo:"), DBComboINTPMU, QString()},
        {S("Juros Acréscimo:"), DBACRDIA, QStringLiteral("% dia")}, {S("Carência:"), DBCARMAX, QStringLiteral("dias")},
        {QStringLiteral("Desc. Antecipado:"), DBDESANT, QStringLiteral("% dia")},
        {QStringLiteral("Dias Desc. Antec.:"), DBDIAANT, QString()}, {QString(), DBFLGJUR, QString()},
        {S("Dias para Títulos:"), DBDIATIT, QString()}, {QStringLiteral("Dias Cheque/Parcela"), DBCHRREC, QString()},
        {S("Bônus Pgt. Antec.:"), DBBONPGT, QStringLiteral("%")}, {QStringLiteral("Juros FLEX:"), DBJURFLX, QStringLiteral("% dia")},
        {S("Dias Flexíveis:"), DBDIAFLX, QString()}};
    for (int i = 0; i < linhas.size(); ++i) {
        const auto& [rotulo, controle, unidade] = linhas[i];
        // As with the months label, lbMOECOR is a member because DBTIPPLAChange shows and hides it
        // together with its list.
        g->addWidget(controle == DBMOECOR ? lbMOECOR : new QLabel(rotulo, p), i, 0);
        g->addWidget(controle, i, 1);
        if (!unidade.isEmpty())
            g->addWidget(new QLabel(unidade, p), i, 2);
    }
    g->addWidget(DBJURTOT, linhas.size(), 0, 1, 2);
    g->addWidget(DESREC, linhas.size() + 1, 0, 1, 2);
    auto* aviso = new QGroupBox(kAviso, p);
    aviso->setObjectName(QStringLiteral("gbPropor"));
    auto* a = new QVBoxLayout(aviso);
    DBPropor = CaixaPla(aviso, S("Desconto/Acréscimo proporcional"), "DBPropor");
    a->addWidget(DBPropor);
    for (const char* t : {"O desconto/acréscimo é calculado na venda proporcionalmente",
                          "ao prazo médio ponderado. O desconto/acréscimo ideal é a taxa",
                          "do prazo médio ideal e os dias ideais do 1º recebimento",
                          "são a data base."})
        a->addWidget(new QLabel(S(t), aviso));
    // The 18 entries take rows 0 to 17, and the notice box spans exactly those rows in column 3,
    // beside the fields.
    g->addWidget(aviso, 0, 3, linhas.size(), 1);
    return p;
}

QWidget* TfrmPlanos::MontaRenegociacao()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsRenegociacao"));
    auto* g = new QGridLayout(p);
    cb_Renego = CaixaPla(p, S("Plano exclusivo de renegociações"), "cb_Renego");
    cb_CalSob = ComboPla(p, "cb_CalSob");
    se_JurRen = EditPla(p, "se_JurRen");
    se_DesJur = EditPla(p, "se_DesJur");
    g->addWidget(cb_Renego, 0, 0, 1, 2);
    g->addWidget(new QLabel(S("Calculado sobre:"), p), 1, 0);
    g->addWidget(cb_CalSob, 1, 1);
    g->addWidget(new QLabel(S("% Desc/Acr: "), p), 2, 0);
    g->addWidget(se_JurRen, 2, 1);
    g->addWidget(new QLabel(S("% Desconto sobre os juros:"), p), 3, 0);
    g->addWidget(se_DesJur, 3, 1);
    g->setRowStretch(4, 1);
    return p;
}

QWidget* TfrmPlanos::MontaMeios()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsMeios"));
    auto* g = new QGridLayout(p);
    USADIN = CaixaPla(p, QStringLiteral("Dinheiro (moeda nacional)"), "USADIN");
    USACAM = CaixaPla(p, S("Câmbio (moeda estrangeira)"), "USACAM");
    USACRE = CaixaPla(p, S("Cartão de Crédito manual"), "USACRE");
    USACHE = CaixaPla(p, QStringLiteral("Cheque"), "USACHE");
    USATEF = CaixaPla(p, QStringLiteral("T.E.F."), "USATEF");
    USAC_C = CaixaPla(p, QStringLiteral("Contas Correntes"), "USAC_C");
    cb_tipccc = ComboPla(p, "cb_tipccc");
    USAOUT = CaixaPla(p, QStringLiteral("Outros"), "USAOUT");
    CB_PLAOUT = ComboPla(p, "CB_PLAOUT");
    USACPP = CaixaPla(p, S("Cartão Próprio Parcelado"), "USACPP");
    cb_codfin = ComboPla(p, "cb_codfin");
    USADEB = CaixaPla(p, S("Débito em C/C"), "USADEB");
    // Counts the rows as they are filled: the five plain boxes take rows 0 to 4, the rest rows 5
    // to 9. It ends at 10, which is then the row span of the card group. Where a row has two
    // controls, only the last one advances the counter.
    int r = 0;
    for (QCheckBox* c : {USADIN, USACAM, USACRE, USACHE, USATEF})
        g->addWidget(c, r++, 0);
    g->addWidget(USAC_C, r, 0);
    g->addWidget(cb_tipccc, r++, 1);
    g->addWidget(USAOUT, r, 0);
    g->addWidget(CB_PLAOUT, r++, 1);
    g->addWidget(USACPP, r++, 0);
    g->addWidget(new QLabel(QStringLiteral("Financeira"), p), r, 0);
    g->addWidget(cb_codfin, r++, 1);
    g->addWidget(USADEB, r++, 0);
    gbCartoes = new QGroupBox(QStringLiteral("Cartões Permitidos"), p);
    gbCartoes->setObjectName(QStringLiteral("gbCartoes"));
    auto* c = new QVBoxLayout(gbCartoes);
    auto* botoes = new QHBoxLayout;
    btIncluiParcela = BotaoPla(gbCartoes, QStringLiteral("Incluir cartões permitidos"), "btIncluiParcela");
    btExcluiParcela = BotaoPla(gbCartoes, QStringLiteral("Excluir cartões permitidos"), "btExcluiParcela");
    DBCARTAO = ComboPla(gbCartoes, "DBCARTAO");
    botoes->addWidget(DBCARTAO);
    botoes->addWidget(btIncluiParcela);
    botoes->addWidget(btExcluiParcela);
    c->addLayout(botoes);
    gdCartoes = NomeiaPla(new TZGrade(gbCartoes), "gdCartoes");
    // Cards enter through btIncluiParcela and DBCARTAO, where duplicates are refused; rows
    // inserted by the grid itself would get round that check.
    gdCartoes->AllowInsert = false;
    c->addWidget(gdCartoes);
    // Stays hidden until the toggled handlers in Conecta see USACRE or USATEF ticked.
    gbCartoes->setVisible(false);
    g->addWidget(gbCartoes, 0, 2, r, 1);
    return p;
}

QWidget* TfrmPlanos::MontaFiliais()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsFiliais"));
    auto* l = new QVBoxLayout(p);
    auto* barra = new QToolBar(p);
    barra->setObjectName(QStringLiteral("tbfilxpla"));
    btIncluiFILXPLA = BotaoPla(barra, QStringLiteral("Inclui"), "btIncluiFILXPLA", QStringLiteral("Inclui registro"));
    btExcluiFILXPLA = BotaoPla(barra, QStringLiteral("Exclui"), "btExcluiFILXPLA", QStringLiteral("Excluir registro"));
    barra->addWidget(btIncluiFILXPLA);
    barra->addWidget(btExcluiFILXPLA);
    l->addWidget(barra);
    gridFILXPLA = NomeiaPla(new TZGrade(p), "gridFILXPLA");
    l->addWidget(gridFILXPLA);
    return p;
}

QWidget* TfrmPlanos::MontaCategorias()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsCategorias"));
    auto* g = new QGridLayout(p);
    // The labels are blank until PreencheListas takes their texts from the configuration row.
    lbCateg1 = new QLabel(p), lbCateg2 = new QLabel(p), lbCateg3 = new QLabel(p);
    ck_categ1 = CaixaPla(p, QString(), "ck_categ1"), ck_categ2 = CaixaPla(p, QString(), "ck_categ2");
    ck_categ3 = CaixaPla(p, QString(), "ck_categ3");
    cb_categ1 = ComboPla(p, "cb_categ1"), cb_categ2 = ComboPla(p, "cb_categ2"), cb_categ3 = ComboPla(p, "cb_categ3");
    const QList<std::tuple<QLabel*, QCheckBox*, QComboBox*>> niveis{
        {lbCateg1, ck_categ1, cb_categ1}, {lbCateg2, ck_categ2, cb_categ2}, {lbCateg3, ck_categ3, cb_categ3}};
    for (int i = 0; i < niveis.size(); ++i) {
        g->addWidget(std::get<0>(niveis[i]), i, 0);
        g->addWidget(std::get<1>(niveis[i]), i, 1);
        g->addWidget(std::get<2>(niveis[i]), i, 2);
    }
    g->setRowStretch(3, 1);
    return p;
}

// The lists use activated and the optional boxes clicked, which Qt sends only for an action of the
// user. Code that sets these controls therefore does not run the handlers and has to call the
// matching method itself, as LocalizaExit does.
void TfrmPlanos::Conecta()
{
    connect(BtnNovo, &QToolButton::clicked, this, [this] { BtnNovoClick(); });
    connect(BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnDesativa, &QToolButton::clicked, this, [this] { BtnDesativaClick(); });
    connect(OkBtn, &QToolButton::clicked, this, [this] { OKBtnClick(); });
    connect(btAvisoINDDES, &QToolButton::clicked, this, [this] { btAvisoINDDESClick(); });
    connect(btIncluiParcela, &QToolButton::clicked, this, [this] { btIncluiParcelaClick(); });
    connect(btExcluiParcela, &QToolButton::clicked, this, [this] { btExcluiParcelaClick(); });
    connect(btIncluiFILXPLA, &QToolButton::clicked, this, [this] { btIncluiFILXPLAClick(); });
    connect(btExcluiFILXPLA, &QToolButton::clicked, this, [this] { btExcluiFILXPLAClick(); });
    connect(DBCARTAO, &QComboBox::activated, this, [this] { DBCARTAOCloseUp(); });
    // Picking a plan only moves the dataset to it. Editing starts when Localiza loses the focus,
    // through eventFilter and LocalizaExit.
    connect(Localiza, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            m_dm->Planos->Locate(QStringLiteral("APEPGT"), Localiza->itemText(i));
    });
    connect(DBTIPPLA, &QComboBox::activated, this, [this] { DBTIPPLAChange(); });
    connect(DBCODCOB, &QComboBox::activated, this, [this] { DBCODCOBChange(); });
    // Only value "1", the instruction to write off after a number of days, uses the day count.
    // EditaPlano repeats this test for a loaded record, so the two must agree.
    connect(cbBaixaGrid, &QComboBox::activated, this, [this] { spDiasBaixa->setEnabled(cbBaixaGrid->currentData().toString() == "1"); });
    connect(cbProtestoGrid, &QComboBox::activated, this, [this] {
        // Values "1" (running days) and "2" (working days) both need the day count; "2" also
        // brings the warning about the bank. EditaPlano applies the same test when a record opens.
        const QString v = cbProtestoGrid->currentData().toString();
        spDiasProtesto->setEnabled(v == QLatin1String("1") || v == QLatin1String("2"));
        if (v == QLatin1String("2"))
            MostraMensagem(S("Protestar em dias úteis deve ser selecionado apenas se o portador for Banco do Brasil. "
                             "Utilizar protestar em dias corridos para demais bancos."),
                           kAviso, 2);
    });
    // Uses toggled rather than clicked, so that the card group also follows the boxes when their
    // state is set from a record.
    for (QCheckBox* c : {USACRE, USATEF})
        connect(c, &QCheckBox::toggled, this, [this] { gbCartoes->setVisible(USACRE->isChecked() || USATEF->isChecked()); });
    connect(USAC_C, &QCheckBox::clicked, this, [this] { Opcional(USAC_C, cb_tipccc, "TIPCCC"); });
    connect(USAOUT, &QCheckBox::clicked, this, [this] { Opcional(USAOUT, CB_PLAOUT, "PLAOUT"); });
    connect(ck_categ1, &QCheckBox::clicked, this, [this] { Opcional(ck_categ1, cb_categ1, "CATEG1"); });
    connect(ck_categ2, &QCheckBox::clicked, this, [this] { Opcional(ck_categ2, cb_categ2, "CATEG2"); });
    connect(ck_categ3, &QCheckBox::clicked, this, [this] { Opcional(ck_categ3, cb_categ3, "CATEG3"); });
    connect(USACPP, &QCheckBox::clicked, this, [this] { USACPPClick(); });
    connect(cb_codfin, &QComboBox::activated, this, [this] { TrataUsaDeb(); });
}

// ------------------------------------------------------------------ opening

void TfrmPlanos::ReCarregaForm()
{
    // Closing and reopening reads the table afresh. The two detail datasets are only closed here,
    // because AbreDetalhes opens them for one given plan.
    TZQuery* p = m_dm->Planos;
    p->Close();
    p->Open();
    m_dm->tbNat->Close();
    m_dm->tbNat->Open();
    m_dm->qrFILXPLA->Close();
    m_dm->qrPlanoCartao->Close();
    // Each entry holds a field with its digits and decimals. This must run before VinculaCampos,
    // which hands the DisplayFormat of a field to its edit.
    const QList<std::tuple<const char*, int, int>> formatos{
        {"DESANT", 10, 4}, {"ACRDIA", 10, 4}, {"DE1MIN", 10, 4}, {"DE1MAX", 10, 4}, {"DE1IDE", 10, 4},
        {"JURREN", 6, 4},  {"DESJUR", 6, 4},  {"PRIIDE", 9, 4},  {"PRIMAX", 9, 4},  {"PRIMIN", 9, 4},
        {"VLTXMU", 12, 2}, {"JURFLX", 6, 4},  {"ACRBOL", 14, 2}, {"MINPAR", 12, 2}, {"INDDES", 7, 4}};
    for (const auto& [campo, digitos, decimais] : formatos)
        ConfiguraCampoNumerico(&p->FieldByName(QString::fromLatin1(campo)), digitos, decimais, false, 0);
    // A new plan's discount and rebate limits never stay empty: an emptied edit holds 0.
    for (const char* campo : {"DE1MIN", "DE1MAX", "DE1IDE", "ABAMIN", "ABAMAX"})
        p->FieldByName(QString::fromLatin1(campo)).OnChange = [this](TZField& f) {
            // m_novo alone would not do, since CancelaEdicao ends the editing without clearing it.
            // Writing 0 makes the field non-null, so a change event raised by SetValue itself
            // would stop at this test.
            if (m_novo && m_editando && f.IsNull())
                f.SetValue(0);
        };
    RecarregaLocaliza();
}

void TfrmPlanos::RecarregaLocaliza()
{
    // The loop walks the whole dataset, so bound controls are switched off meanwhile and a
    // bookmark brings the cursor back. An empty bookmark is not restored. Signals of Localiza are
    // blocked while its items are replaced.
    QSignalBlocker b(Localiza);
    Localiza->clear();
    TZQuery* p = m_dm->Planos;
    const TZBookmark marca = p->GetBookmark();
    p->DisableControls();
    for (p->First(); !p->Eof(); p->Next())
        Localiza->addItem(p->FieldByName(QStringLiteral("APEPGT")).AsString());
    if (!marca.Vazio())
        p->GotoBookmark(marca);
    p->EnableControls();
    // Qt selects the first item added to an empty list; without this line Localiza would show a
    // plan that nobody picked.
    Localiza->setCurrentIndex(-1);
}

void TfrmPlanos::FormShow()
{
    // PreencheListas reads the configuration row and the cards, so both datasets are reopened
    // before it runs.
    m_dm->qr_cfg->Close();
    m_dm->qr_cfg->Open();
    m_dm->qrCartoes->Close();
    m_dm->qrCartoes->Open();
    PreencheListas();
    VinculaCampos();
    // Trimming and padding come before the field takes the text (the last filter runs first).
    DBDESPGT->installEventFilter(this);
    // The filter has been on these two edits since MontaTela. Installing it again does not run it
    // twice: Qt moves it ahead of the filters added in the meantime.
    DBcodext->installEventFilter(this);
    // The window starts with no plan open. HabilitaEdicao precedes MudaCor because the colours
    // depend on isEnabled, and the Fichario stays off until EditaPlano enables it.
    HabilitaEdicao(false);
    MudaCor(false);
    Fichario->setEnabled(false);
}

void TfrmPlanos::PreencheListas()
{
    TZQuery* t = m_dm->Planos;
    // The number selects the domain to read, and the flag after it adds an empty first item. The
    // categories, TIPCCC, PLAOUT and CODFIN have that item and can be left without a choice; the
    // other domain lists offer none.
    DominioPla(DBAPLICA, t, "APLICA", 153, false, QStringLiteral("CODARQ = 'PLA' AND NOMCPO = 'APLICA'"));
    DominioPla(DBFILUSU, t, "FILPGT", 31, false);
    DominioPla(DBCODCOB, t, "CODCOB", 20, false, QStringLiteral("(TIPCOB = 'P' OR TIPCOB = 'B')"));
    DominioPla(DBCODMOE, t, "CODMOE", 21, false);
    DominioPla(DBMOECOR, t, "MOECOR", 21, false);
    DominioPla(cb_categ1, t, "CATEG1", 23, true);
    DominioPla(cb_categ2, t, "CATEG2", 25, true);
    DominioPla(cb_categ3, t, "CATEG3", 26, true);
    DominioPla(cb_tipccc, t, "TIPCCC", 73, true);
    DominioPla(CB_PLAOUT, t, "PLAOUT", 147, true);
    DominioPla(cb_codfin, t, "CODFIN", 46, true);
    // Both lists begin with an empty entry, so index 0 is no choice and the rows of tbNat start at
    // 1. RegraAplicabilidade counts on this when it accepts only an index above 0.
    QStringList naturezas{QString()}, codigos{QString()};
    TZQuery* nat = m_dm->tbNat;
    for (nat->First(); !nat->Eof(); nat->Next()) {
        naturezas << nat->FieldByName(QStringLiteral("NDNATURE")).AsString();
        codigos << nat->FieldByName(QStringLiteral("CODTAB")).AsString();
    }
    FixosPla(lcNatureza, t, "CODNAT", naturezas, codigos);
    FixosPla(DBNivUsuPla, t, "NIVUSU", {QStringLiteral("Administrador"), QStringLiteral("Operador"), QStringLiteral("Vendedor")}, Numeros(3));
    FixosPla(DBTIPPLA, t, "TIPPLA", {QStringLiteral("Venda"), QStringLiteral("Contrato")}, Numeros(2));
    FixosPla(DBPREINF, t, "PREINF", {QStringLiteral("Aceita"), S("Não aceita"), QStringLiteral("Somente a maior")},
             {QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("M")});
    // Here and in the other lists that use Numeros, the position of an item is its stored value:
    // the third formula is stored as "2". Reordering the items would change the meaning of saved
    // plans, so a new item goes at the end and the count grows with it.
    FixosPla(DBFORMUL, t, "FORMUL",
             {QStringLiteral("Venda x Vendedor"), QStringLiteral("Venda x Plano"), QStringLiteral("Venda x Produto"),
              QStringLiteral("Venda x (Vendedor + Plano)"), QStringLiteral("Venda x (Vendedor + Produto)"),
              QStringLiteral("Venda x (Plano + Produto)"), QStringLiteral("Venda x (Vendedor + Plano + Produto)")},
             Numeros(7));
    FixosPla(DBCOMSOB, t, "COMSOB",
             {S("Valor Líquido da Venda na Data da Venda"), QStringLiteral("Valor Bruto da Venda na Data da Venda"),
              QStringLiteral("Valor a Receber na Data do Vencimento"), QStringLiteral("Valor Recebido na Data do Recebimento"),
              QStringLiteral("Valor a Receber na Data do Recebimento"),
              S("Valor Recebido na Data da Compensação de Cheque"), S("Valor a Receber na Data da Compensação de Cheque"),
              S("Comissão sobre Markup"), QStringLiteral("Markup no momento da Venda")},
             Numeros(9));
    // These values are the symbols kept in the field and not positions. DefaultsNovoPlano writes
    // "$", the fixed amount, into a new plan.
    FixosPla(DBComboINTPMU, t, "INTPMU",
             {QStringLiteral("Percentual (%)"), QStringLiteral("Valor Fixo ($)"), QStringLiteral("Perc. Corrigido"),
              QStringLiteral("Valor Corrigido")},
             {QStringLiteral("%"), QStringLiteral("$"), QStringLiteral("#"), QStringLiteral("@")});
    FixosPla(DBFLGJUR, t, "FLGJUR", {QStringLiteral("Simples"), QStringLiteral("Composto")}, Numeros(2));
    FixosPla(cbBaixaGrid, t, "CODBAI",
             {S("Sem Instrução"), QStringLiteral("Baixar (Dias a Partir do Venc)"), S("Não Baixar / Não Devolver")}, Numeros(3));
    FixosPla(cbProtestoGrid, t, "CODPRT",
             {S("Sem Instruções"), QStringLiteral("Protestar (Dias Corridos)"), S("Protestar (Dias Úteis)"),
              S("Não Protestar")},
             Numeros(4));
    FixosPla(cb_CalSob, t, "RENSOB", {QString(), QStringLiteral("Valor Original"), QStringLiteral("Valor com Juros")},
             {QString(), QStringLiteral("O"), QStringLiteral("J")});
    TZQuery* cfg = m_dm->qr_cfg;
    const QList<QLabel*> rotulos{lbCateg1, lbCateg2, lbCateg3};
    // The first three columns of the configuration row name the category levels, so their order in
    // that query matters. Without a row the labels are blank.
    for (int i = 0; i < 3; ++i)
        rotulos[i]->setText(cfg->IsEmpty() ? QString() : cfg->Fields(i).AsString());
    // DBCARTAO is tied to no field. Each item keeps the card's code as its data, and
    // DBCARTAOCloseUp writes code and text into the current card row.
    QSignalBlocker b(DBCARTAO);
    DBCARTAO->clear();
    TZQuery* c = m_dm->qrCartoes;
    for (c->First(); !c->Eof(); c->Next())
        DBCARTAO->addItem(c->FieldByName(QStringLiteral("DESOUT")).AsString(), c->FieldByName(QStringLiteral("CODTAB")).AsString());
    DBCARTAO->setCurrentIndex(-1);
}

void TfrmPlanos::VinculaCampos()
{
    TZQuery* t = m_dm->Planos;
    // Holds the edits and check boxes that show their field directly. The lists with stored values
    // are absent because PreencheListas has already bound them together with their items.
    const QList<std::pair<QWidget*, const char*>> campos{
        {DBCODUSU, "CODPGT"}, {DBDESPGT, "DESPGT"}, {DBAPEPGT, "APEPGT"}, {DBPERIOD, "PERIOD"}, {DBATRMAX, "ATRMAX"},
        {DBMEDMAX, "MEDMAX"}, {DBNROMES, "NROMES"}, {DBcodext, "CODEXT"}, {DBCARFAT, "CARFAT"}, {DBPRAMIN, "PRAMIN"},
        {DBPRAMAX, "PRAMAX"}, {DBPRAIDE, "PRAIDE"}, {DBPRIMIN, "PRIMIN"}, {DBPRIMAX, "PRIMAX"}, {DBPRIIDE, "PRIIDE"},
        {DBDE1MIN, "DE1MIN"}, {DBDE1MAX, "DE1MAX"}, {DBDE1IDE, "DE1IDE"}, {DBPARMIN, "PARMIN"}, {DBPARMAX, "PARMAX"},
        {DBPARIDE, "PARIDE"}, {DBPZOMIN, "PZOMIN"}, {DBPZOMAX, "PZOMAX"}, {DBPZOIDE, "PZOIDE"}, {DBABAMIN, "ABAMIN"},
        {DBABAMAX, "ABAMAX"}, {DBDATMIN, "DATMIN"}, {DBDATMAX, "DATMAX"}, {DBVLRMIN, "VLRMIN"}, {DBVLRMAX, "VLRMAX"},
        {DBMINPAR, "MINPAR"}, {DBINDDES, "INDDES"}, {spDiasBaixa, "PRZBAI"}, {spDiasProtesto, "PRZPRT"},
        {DBACRBOL, "ACRBOL"}, {DBPERENT, "PERENT"}, {DBPerComPla, "PERCOM"}, {DBVLTXMU, "VLTXMU"}, {DBACRDIA, "ACRDIA"},
        {DBCARMAX, "CARMAX"}, {DBDESANT, "DESANT"}, {DBDIAANT, "DIAANT"}, {DBDIATIT, "DIATIT"}, {DBCHRREC, "CHRREC"},
        {DBBONPGT, "BONPGT"}, {DBJURFLX, "JURFLX"}, {DBDIAFLX, "DIAFLX"}, {se_JurRen, "JURREN"}, {se_DesJur, "DESJUR"},
        {DBFLGESP, "FLGESP"}, {DBCARONL, "CARONL"}, {DBSOBNEG, "SOBNEG"}, {DBJURTOT, "JURTOT"}, {DESREC, "DESREC"},
        {DBPropor, "PROPOR"}, {cb_Renego, "RENEGO"}, {USADIN, "USADIN"}, {USACAM, "USACAM"}, {USACRE, "USACRE"},
        {USACHE, "USACHE"}, {USATEF, "USATEF"}, {USAC_C, "USAC_C"}, {USAOUT, "USAOUT"}, {USACPP, "USACPP"},
        {USADEB, "USADEB"}};
    for (const auto& [controle, campo] : campos)
        VinculaCampo(controle, t, QString::fromLatin1(campo));
    // Numeric edits refuse digits past their format.
    for (const auto& [controle, campo] : campos) {
        // eventFilter looks for this property: an edit that has it passes typed characters through
        // LimitaDigitacaoNumerica, and one without it takes any character.
        const TZField& f = t->FieldByName(QString::fromLatin1(campo));
        if (qobject_cast<QLineEdit*>(controle) && !f.DisplayFormat.isEmpty())
            controle->setProperty("DisplayFormat", f.DisplayFormat);
    }

    TZQuery* f = m_dm->qrFILXPLA;
    QStringList filiais, codigosFilial, unidades, codigosUnidade;
    // The branch and business-unit pick lists of the grid (dbFILSEL, dbCODCTR).
    for (const auto& [dominio, itens, codigos] :
         {std::tuple{31, &filiais, &codigosFilial}, std::tuple{38, &unidades, &codigosUnidade}}) {
        // A temporary list lets the domain helper do the reading. Texts and codes are copied out
        // because the grid columns want plain string lists; domain 31 gives the branches and 38
        // the business units.
        QComboBox lista;
        PreencheComboDominio(&lista, dominio);
        for (int i = 0; i < lista.count(); ++i)
            *itens << lista.itemText(i), *codigos << lista.itemData(i).toString();
    }
    gridFILXPLA->SetDataSet(f);
    gridFILXPLA->SetSelected({QStringLiteral("FILSEL\t20\tFilial\tF"), S("CODCTR\t30\tUnidade de negócios\tF")});
    TZEditorColuna dbFILSEL;
    dbFILSEL.tipo = TZEditorColuna::ecLista;
    dbFILSEL.itens = filiais;
    dbFILSEL.valores = codigosFilial;
    gridFILXPLA->DefineEditorColuna(QStringLiteral("FILSEL"), dbFILSEL);
    TZEditorColuna dbCODCTR;
    dbCODCTR.tipo = TZEditorColuna::ecLista;
    dbCODCTR.itens = unidades;
    dbCODCTR.valores = codigosUnidade;
    gridFILXPLA->DefineEditorColuna(QStringLiteral("CODCTR"), dbCODCTR);
    // After the grid has moved the dataset (its own handler comes first).
    connect(gridFILXPLA->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { gridFILXPLARowChanged(); }); });

    // The card grid shows the rows written by DBCARTAOCloseUp; FLGCRE and FLGDEB become mark
    // columns, so they are ticked and not typed.
    gdCartoes->SetDataSet(m_dm->qrPlanoCartao);
    gdCartoes->SetSelected({S("DESOUT\t30\tCartão\tT"), S("FLGCRE\t8\tCrédito\tF"), S("FLGDEB\t8\tDébito\tF")});
    gdCartoes->DefineColunaMarca(QStringLiteral("FLGCRE"));
    gdCartoes->DefineColunaMarca(QStringLiteral("FLGDEB"));
}

// ------------------------------------------------------------------ modes and colours

void TfrmPlanos::HabilitaEdicao(bool editando)
{
    // The flag changes first because the setFocus at the end sends focus events through
    // eventFilter. With m_editando already true, the focus leaving Localiza does not queue
    // LocalizaExit, which would open the plan a second time.
    m_editando = editando;
    HabilitaPainel(pnlFilhoPla, editando ? 1 : 0);
    BtnNovo->setEnabled(!editando);
    Localiza->setEnabled(!editando);
    PintaPla(Localiza, editando ? QPalette::Button : QPalette::Base);
    if (!editando)
        Fichario->setCurrentIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnDesfaz, BtnDesativa, OkBtn, btIncluiFILXPLA, btExcluiFILXPLA})
        w->setEnabled(editando);
    // The branch and code of a plan stay off in both modes. These lines must follow
    // HabilitaPainel, which works on the whole panel.
    DBFILUSU->setEnabled(false);
    DBCODUSU->setEnabled(false);
    (editando ? static_cast<QWidget*>(DBDESPGT) : Localiza)->setFocus();
}

void TfrmPlanos::MudaCor(bool editando)
{
    // The controls painted as required while they are enabled. The list only sets colours; nothing
    // is checked here.
    const QList<QWidget*> obrigatorios{DBDESPGT, DBAPEPGT, DBCODCOB, DBNivUsuPla, DBAPLICA, DBPREINF, DBDATMIN, DBDATMAX,
                                       cbBaixaGrid, cbProtestoGrid, DBFORMUL, DBCOMSOB, DBPRAIDE, DBPRIMIN, DBPRIMAX, DBPRIIDE};
    // Reads isEnabled, so it must run after the controls were switched on or off. Names beginning
    // with qt_ belong to Qt's inner editors, such as the line edit inside a date edit, and are
    // left alone.
    for (QWidget* w : pnlFilhoPla->findChildren<QWidget*>()) {
        if (!(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w))
            || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (w == DBFILUSU || w == DBCODUSU)
            PintaPla(w, QPalette::Window);
        else if (!editando)
            PintaPla(w, w->isEnabled() ? QPalette::Window : QPalette::Button);
        else if (!w->isEnabled())
            PintaPla(w, QPalette::Button);
        else
            PintaPla(w, obrigatorios.contains(w) ? QPalette::ToolTipBase : QPalette::Base);
    }
}

void TfrmPlanos::CorPrazoMedio(QLineEdit* parcelas, QLineEdit* prazo)
{
    // With applicability 4 the limits are greyed by FatParcDesabilitaCor, and a colour set here
    // would undo that.
    if (DBAPLICA->currentData().toString() == QLatin1String("4"))
        return;
    // Takes the text of the edit, converted as its field would, because during the loss of focus
    // the field may not hold the new value yet.
    const QVariant v = ValorDeTextoCampo(m_dm->Planos->FieldByName(parcelas == DBPARMIN   ? QStringLiteral("PARMIN")
                                                                     : parcelas == DBPARMAX ? QStringLiteral("PARMAX")
                                                                                            : QStringLiteral("PARIDE")),
                                         parcelas->text());
    // From two instalments on, the average term beside them is painted as required: "3" gives the
    // tooltip colour, "1" the normal one.
    PintaPla(prazo, CurrencyDeVariant(v) >= Currency(2) ? QPalette::ToolTipBase : QPalette::Base);
}

void TfrmPlanos::MostraSinal()
{
    // The sign of SIGNAT carries the state: below zero the plan is deactivated, so the label
    // appears and the button offers to activate it. An empty field converts to 0 and counts as
    // active.
    const bool desativado = Campo("SIGNAT").toInt() < 0;
    DesativadoPla->setVisible(desativado);
    BtnDesativa->setText(desativado ? QStringLiteral("&Ativa") : QStringLiteral("&Desativa"));
}

QVariant TfrmPlanos::Campo(const char* campo) const { return m_dm->Planos->FieldByName(QString::fromLatin1(campo)).Value(); }

void TfrmPlanos::DefineCampo(const char* campo, const QVariant& valor)
{
    TZQuery* t = m_dm->Planos;
    // A browsing dataset is put into edit state, so calling this with no plan being edited would
    // open one. Callers that can run outside editing test m_editando first.
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    TZField& f = t->FieldByName(QString::fromLatin1(campo));
    // An equal value is not written, which spares the field's change handler. Emptiness is
    // compared on its own so that null and 0 stay different: a default of 0 does reach an empty
    // field.
    if (f.Value() != valor || f.IsNull() != valor.isNull())
        f.SetValue(valor);
}

void TfrmPlanos::EditaPlano(bool novo)
{
    TZQuery* t = m_dm->Planos;
    HabilitaEdicao(true);
    MudaCor(true);
    if (novo)
        t->Append();
    else
        t->Edit();
    // Set before the defaults are written, because the change handlers installed by ReCarregaForm
    // read it.
    m_novo = novo;
    DefaultsNovoPlano(novo);
    DBTIPPLAChange();
    {
        QSignalBlocker b(Localiza);
        // Shows the opened plan by its text, or nothing for a new one. Signals are blocked because
        // this only mirrors the record and is not a choice.
        Localiza->setCurrentIndex(novo ? -1 : Localiza->findText(Campo("APEPGT").toString()));
    }
    MostraSinal();
    // A list over an empty field shows no item (a number field would show its first one).
    for (QComboBox* c : {DBNivUsuPla, DBCODCOB, DBTIPPLA, DBAPLICA, DBPREINF, DBFORMUL, DBCOMSOB, DBCODMOE, DBMOECOR,
                         DBComboINTPMU, DBFLGJUR, cbBaixaGrid, cbProtestoGrid})
        if (auto* v = c->findChild<TZVinculoCampo*>(); v && v->Campo() && v->Campo()->IsNull()) {
            // Only the display is cleared. With the signals blocked the change is not reported as
            // a choice, and the field stays empty.
            QSignalBlocker b(c);
            c->setCurrentIndex(-1);
        }
    // Repeats the tests of the handlers in Conecta, which do not run for values that come from the
    // record.
    spDiasBaixa->setEnabled(Campo("CODBAI").toString() == QLatin1String("1"));
    const QString protesto = Campo("CODPRT").toString();
    spDiasProtesto->setEnabled(protesto == QLatin1String("1") || protesto == QLatin1String("2"));
    Fichario->setEnabled(true);
}

// The five steps of a new plan's defaults; only the fourth touches an existing plan.
void TfrmPlanos::DefaultsNovoPlano(bool novo)
{
    const auto vazio = [this](const char* c) { return Campo(c).isNull(); };
    if (novo) {
        // Written without looking at the present value, unlike the groups below, which fill only
        // fields that are still empty.
        for (const char* c : {"DE1MIN", "DE1MAX", "DE1IDE", "ABAMIN", "ABAMAX"})
            DefineCampo(c, 0);
        // Fills gaps only, so a value that Append has already put in the row is kept. INDDES gets
        // 0 here but ends at 100 in the last step.
        for (const char* c : {"PERIOD", "ATRMAX", "MEDMAX", "NROMES", "CARFAT", "PRAMIN", "PRAMAX", "PRAIDE", "PRIMIN",
                              "PRIMAX", "PRIIDE", "PZOMIN", "PZOMAX", "PZOIDE", "VLRMIN", "VLRMAX", "MINPAR", "INDDES",
                              "PRZBAI", "PRZPRT", "ACRBOL", "PERENT", "PERCOM", "VLTXMU", "ACRDIA", "CARMAX", "DESANT",
                              "DIAANT", "DIATIT", "CHRREC", "BONPGT", "JURFLX", "DIAFLX", "JURREN", "DESJUR"})
            if (vazio(c))
                DefineCampo(c, 0);
        // One instalment is below the limit of two in CorPrazoMedio, so the average terms of a new
        // plan do not start as required.
        for (const char* c : {"PARMIN", "PARMAX", "PARIDE"})
            if (vazio(c))
                DefineCampo(c, 1);
        // Flags are stored as the texts T and F, and an empty one becomes F. JURTOT also passes
        // through here and is turned to T a few lines down.
        for (const char* c : {"FLGESP", "CARONL", "SOBNEG", "JURTOT", "DESREC", "PROPOR", "RENEGO", "USADIN", "USACAM",
                              "USACRE", "USACHE", "USATEF", "USAC_C", "USAOUT", "USACPP", "USADEB"})
            if (vazio(c))
                DefineCampo(c, QStringLiteral("F"));
        for (const char* c : {"CODMOE", "MOECOR", "VLTXMU", "TIPPLA"})
            if (vazio(c))
                DefineCampo(c, 0);
        if (vazio("INTPMU"))
            DefineCampo("INTPMU", QStringLiteral("$"));
        // These three are set whatever the steps above left in them, so they must stay after those
        // steps.
        DefineCampo("JURTOT", QStringLiteral("T"));
        DefineCampo("JURREN", 0);
        DefineCampo("SOBNEG", QStringLiteral("F"));
    }
    // Runs for existing plans too: one stored with an empty JURFLX or MINPAR gets 0 when it is
    // opened, as part of the edit. For a new plan both are filled by now and nothing happens.
    for (const char* c : {"JURFLX", "MINPAR"})
        if (vazio(c))
            DefineCampo(c, 0);
    // At 100 the whole discount applies, as in the first line of the example shown by
    // btAvisoINDDESClick. It must come after the general zeroing.
    if (novo)
        DefineCampo("INDDES", 100);
}

// ------------------------------------------------------------------ applicability

void TfrmPlanos::RegraAplicabilidade(bool saindo)
{
    // Any other value, and also an empty list, counts as not 4 and makes the controls usable
    // again.
    if (DBAPLICA->currentData().toString() != QLatin1String("4")) {
        FatParcHabilita();
        FatParcHabilitaCor();
        return;
    }
    FatParcDesabilita();
    FatParcDesabilitaCor();
    // LocalizaExit and CancelaEdicao pass false, so showing or dropping a plan does not touch its
    // nature, type, level or branch rows. DBAPLICAExit passes true once the user leaves the field.
    if (!saindo)
        return;
    // Only leaving the field with 4 resets the plan's own rules and its branch rows.
    const int naoUsa = lcNatureza->findText(QStringLiteral("NAO USA"), Qt::MatchContains);
    // The search looks for the words anywhere in the item and ignores case. It gives -1 when
    // nothing matches and 0 would be the empty item, so only an index above 0 supplies a code;
    // otherwise the field is emptied.
    DefineCampo("CODNAT", naoUsa > 0 ? lcNatureza->itemData(naoUsa) : QVariant());
    DefineCampo("TIPPLA", 0);
    DefineCampo("NIVUSU", 0);
    DefineCampo("PREINF", QStringLiteral("T"));
    DBTIPPLAChange();
    TZQuery* f = m_dm->qrFILXPLA;
    if (f->Active()) {
        // A half-typed row is cancelled before the deletion starts. The loop deletes the current
        // row until none is left; the deletions are pending changes, which CancelaEdicao drops
        // with CancelUpdates.
        if (f->State() != TZDataSetState::dsBrowse)
            f->Cancel();
        f->First();
        while (!f->IsEmpty())
            f->Delete();
    }
}

static QList<QWidget*> ControlesFatParc(TfrmPlanos* j)
{
    // The single list behind the four FatParc methods, so that what is locked is also what gets
    // unlocked and painted. The ideal values DBPRAIDE, DBPRIIDE, DBDE1IDE and DBPARIDE are not in
    // it and stay usable with applicability 4.
    return {j->DBFLGESP, j->DBCARONL, j->lcNatureza, j->DBTIPPLA, j->DBNivUsuPla, j->DBPREINF, j->DBNROMES, j->DBATRMAX,
            j->DBMEDMAX, j->DBPZOMIN, j->DBPZOMAX, j->DBPZOIDE, j->DBABAMIN, j->DBABAMAX, j->DBVLRMIN, j->DBVLRMAX,
            j->DBPRAMIN, j->DBPRIMIN, j->DBDE1MIN, j->DBPRAMAX, j->DBPRIMAX, j->DBDE1MAX, j->DBPARMIN, j->DBPARMAX,
            j->DBMINPAR};
}

void TfrmPlanos::FatParcHabilita()
{
    // Gives back the use of the tabs and controls but not their contents: values that
    // FatParcDesabilita zeroed or emptied stay that way until typed again or undone.
    for (QWidget* aba : {tsRenegociacao, tsFiliais, tsCategorias}) {
        Fichario->setTabEnabled(Fichario->indexOf(aba), true);
        HabilitaControles(aba, true);
    }
    for (QWidget* w : ControlesFatParc(this))
        w->setEnabled(true);
}

void TfrmPlanos::FatParcHabilitaCor()
{
    // These four are also in the required list of MudaCor and get the same colour here. A control
    // added to that list and to ControlesFatParc has to be added here as well, or this call paints
    // it as optional.
    for (QWidget* w : ControlesFatParc(this))
        PintaPla(w, (w == DBNivUsuPla || w == DBPREINF || w == DBPRIMIN || w == DBPRIMAX) ? QPalette::ToolTipBase
                                                                                          : QPalette::Base);
    for (QWidget* w : std::initializer_list<QWidget*>{gridFILXPLA, cb_CalSob, se_JurRen, se_DesJur})
        PintaPla(w, QPalette::Base);
}

void TfrmPlanos::FatParcDesabilita()
{
    for (QWidget* aba : {tsRenegociacao, tsFiliais, tsCategorias}) {
        HabilitaControles(aba, false);
        Fichario->setTabEnabled(Fichario->indexOf(aba), false);
    }
    for (QWidget* w : ControlesFatParc(this))
        w->setEnabled(false);
    // setChecked does not send clicked, so Opcional does not run for the category boxes. Their
    // fields are therefore emptied explicitly below.
    for (QCheckBox* c : {cb_Renego, ck_categ1, ck_categ2, ck_categ3})
        c->setChecked(false);
    for (const char* c : {"RENEGO", "FLGESP", "CARONL"})
        DefineCampo(c, QStringLiteral("F"));
    // These are emptied and not zeroed: for the lists and categories an empty field means that
    // nothing is chosen. The number fields of CamposZeradosPla get 0 instead.
    for (const char* c : {"RENSOB", "JURREN", "DESJUR", "CATEG1", "CATEG2", "CATEG3"})
        DefineCampo(c, QVariant());
    for (const char* c : CamposZeradosPla)
        DefineCampo(c, 0);
}

void TfrmPlanos::FatParcDesabilitaCor()
{
    for (QWidget* w : ControlesFatParc(this))
        PintaPla(w, QPalette::Button);
}

void TfrmPlanos::DBAPLICAExit() { RegraAplicabilidade(true); }

void TfrmPlanos::TrataUsaDeb()
{
    // A financing company counts as chosen only with a selected item whose code is neither blank
    // nor "0". Only then can USADEB be ticked.
    const QString financeira = cb_codfin->currentData().toString().trimmed();
    if (cb_codfin->currentIndex() >= 0 && !financeira.isEmpty() && financeira != QLatin1String("0")) {
        USADEB->setEnabled(true);
        return;
    }
    USADEB->setEnabled(false);
    // Outside editing the field is left alone, because DefineCampo would put the browsing dataset
    // into edit state.
    if (m_editando)
        DefineCampo("USADEB", QStringLiteral("F"));
}

void TfrmPlanos::DBTIPPLAChange()
{
    // Type "1" is the contract. The correction currency and the number of months, with their
    // labels, are shown for it alone; hiding them does not change their values.
    const bool contrato = DBTIPPLA->currentData().toString() == QLatin1String("1");
    for (QWidget* w : std::initializer_list<QWidget*>{DBMOECOR, DBNROMES, lbMOECOR, lbNROMES})
        w->setVisible(contrato);
}

void TfrmPlanos::DBCODCOBChange()
{
    // While Localiza has the focus the user is choosing a plan and not a charge type, so nothing
    // is written. An empty list has nothing to look up.
    if (Localiza->hasFocus() || DBCODCOB->currentIndex() < 0)
        return;
    QString descricao = DBCODCOB->currentText();
    // The list may add this ending to the text of a deactivated charge type; it is cut off because
    // the search goes by the plain description.
    descricao.remove(QStringLiteral(" --> Desativado"));
    if (!m_dm->LocalizaCobranca(descricao))
        return;
    // The kind and the code are taken from the same row found, so the two fields cannot disagree.
    // If the search finds nothing, both keep their values.
    DefineCampo("TIPCOB", m_dm->qrDinAcha->FieldByName(QStringLiteral("TIPCOB")).Value());
    DefineCampo("CODCOB", m_dm->qrDinAcha->FieldByName(QStringLiteral("CODTAB")).Value());
}

// A box that makes its list usable; clearing it empties the choice.
void TfrmPlanos::Opcional(QCheckBox* caixa, QComboBox* lista, const char* campo)
{
    // A ticked box is not enough: when the box itself is disabled, its list stays off too. The
    // colour is set afterwards because it depends on the result.
    lista->setEnabled(caixa->isChecked() && caixa->isEnabled());
    PintaPla(lista, lista->isEnabled() ? QPalette::Base : QPalette::Button);
    // Clears the stored choice only during editing and only when there is one, so calling this on
    // an untouched plan writes nothing.
    if (!caixa->isChecked() && m_editando && !Campo(campo).isNull())
        DefineCampo(campo, QVariant());
}

void TfrmPlanos::USACPPClick()
{
    // The question is meant for a user who has just ticked the box: unticking it, or a box without
    // the focus, passes without one.
    if (!USACPP->isChecked() || !USACPP->hasFocus())
        return;
    const int r = MostraMensagem(S("Ao Selecionar a opção \"Cartão próprio parcelado\" NÃO será possivel gerar lançamento em "
                                   "conta corrente das vendas efetuadas.\r\rDeseja continuar com Alteração?"),
                                 S("Confirmação"), 3);
    // setChecked does not send clicked, so the question does not come back. The field is written
    // as well, so that box and record agree whatever the binding has stored.
    if (r != idYes) {
        USACPP->setChecked(false);
        DefineCampo("USACPP", QStringLiteral("F"));
    }
}

// ------------------------------------------------------------------ buttons

void TfrmPlanos::LocalizaExit()
{
    TZQuery* t = m_dm->Planos;
    // The call is queued by eventFilter, so the state may have changed by the time it runs. A plan
    // already in edit, as after the new button, or an empty table ends it here.
    if (m_editando || !t->Active() || t->IsEmpty())
        return;
    // With no item chosen there is nothing to locate, and the plan on which the dataset stands is
    // opened.
    if (Localiza->currentIndex() >= 0)
        t->Locate(QStringLiteral("APEPGT"), Localiza->currentText());
    MudaCor(true);
    EditaPlano(false);
    DBCODCOBChange();
    const QList<std::tuple<QCheckBox*, QComboBox*, const char*>> niveis{
        {ck_categ1, cb_categ1, "CATEG1"}, {ck_categ2, cb_categ2, "CATEG2"}, {ck_categ3, cb_categ3, "CATEG3"}};
    for (const auto& [caixa, lista, campo] : niveis) {
        // The boxes have no field of their own: each is ticked when its category field holds a
        // value. As box and field agree by then, Opcional clears nothing here.
        caixa->setChecked(!Campo(campo).isNull());
        Opcional(caixa, lista, campo);
    }
    // Opening only colours the two lists; their choices stay as stored.
    for (const auto& [caixa, lista, campo] :
         QList<std::tuple<QCheckBox*, QComboBox*, const char*>>{{USAC_C, cb_tipccc, "TIPCCC"}, {USAOUT, CB_PLAOUT, "PLAOUT"}}) {
        // The list also opens when its field has a value although the box is off, so that a stored
        // choice can be seen. Opcional would empty that choice, which is why it is not used here.
        lista->setEnabled((caixa->isChecked() && caixa->isEnabled()) || !Campo(campo).isNull());
        PintaPla(lista, lista->isEnabled() ? QPalette::Base : QPalette::Button);
    }
    m_dm->AbreDetalhes(Campo("FILPGT").toString(), Campo("CODPGT").toString());
    RegraAplicabilidade(false);
    TrataUsaDeb();
    // These calls come after RegraAplicabilidade, which repaints the average terms in the normal
    // colour and would wipe out the required mark.
    CorPrazoMedio(DBPARMIN, DBPZOMIN);
    CorPrazoMedio(DBPARMAX, DBPZOMAX);
    CorPrazoMedio(DBPARIDE, DBPZOIDE);
}

void TfrmPlanos::BtnNovoClick()
{
    if (m_editando)
        return;
    Fichario->setCurrentIndex(0);
    // Empty keys open the branch and card datasets for a plan that has no code yet, so that rows
    // can be added to them at once.
    m_dm->AbreDetalhes(QString(), QString());
    EditaPlano(true);
    MudaCor(true);
    {
        QSignalBlocker b(Localiza);
        Localiza->setCurrentIndex(-1);
    }
    for (QCheckBox* c : {ck_categ1, ck_categ2, ck_categ3})
        c->setChecked(false);
    // Has to precede the calls to Opcional below: it enables every control on the category tab,
    // and Opcional then switches off the lists whose boxes are unticked.
    FatParcHabilita();
    FatParcHabilitaCor();
    for (auto [caixa, lista, campo] : {std::tuple{ck_categ1, cb_categ1, "CATEG1"}, std::tuple{ck_categ2, cb_categ2, "CATEG2"},
                                       std::tuple{ck_categ3, cb_categ3, "CATEG3"}, std::tuple{USAC_C, cb_tipccc, "TIPCCC"},
                                       std::tuple{USAOUT, CB_PLAOUT, "PLAOUT"}})
        Opcional(caixa, lista, campo);
    TrataUsaDeb();
    DBDESPGT->setFocus();
}

bool TfrmPlanos::Alterado() const
{
    const TZQuery* p = m_dm->Planos;
    const TZQuery* f = m_dm->qrFILXPLA;
    // A dataset in edit or insert state counts as changed even without pending updates, which
    // covers a row that has not been posted yet.
    return (p->Active() && (p->UpdatesPending() || p->State() != TZDataSetState::dsBrowse))
           || (f->Active() && (f->UpdatesPending() || f->State() != TZDataSetState::dsBrowse));
}

void TfrmPlanos::CancelaEdicao()
{
    // Comes before the datasets are cancelled: with applicability 4 it may write fields, and those
    // writes are dropped with the rest. Run afterwards, it would put Planos back into edit state.
    RegraAplicabilidade(false);
    for (TZQuery* q : {m_dm->Planos, m_dm->qrFILXPLA, m_dm->qrPlanoCartao}) {
        if (!q->Active())
            continue;
        // Cancel drops the row being typed and CancelUpdates the changes already posted in memory.
        // A dataset that is not open is passed over.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    m_dm->qrFILXPLA->Close();
    m_dm->qrPlanoCartao->Close();
    HabilitaEdicao(false);
    MudaCor(false);
    DesativadoPla->setVisible(false);
}

void TfrmPlanos::BtnDesfazClick()
{
    if (!m_editando)
        return;
    // Any answer but yes leaves the plan open as it is; without changes the edit ends with no
    // question.
    if (Alterado()
        && MostraMensagem(S("Foram inseridos dados. Deseja abandonar as alterações?"), S("Abandono de Alteração"), 3) != idYes)
        return;
    CancelaEdicao();
}

void TfrmPlanos::BtnDesativaClick()
{
    if (!m_editando)
        return;
    TZQuery* t = m_dm->Planos;
    // The field can be written only in edit or insert state. The new sign stays a pending change
    // like any other field, so undoing the edit also undoes the deactivation.
    if (t->State() == TZDataSetState::dsBrowse)
        t->Edit();
    AtualizaSignat(false, t->FieldByName(QStringLiteral("SIGNAT")));
    MostraSinal();
}

void TfrmPlanos::btAvisoINDDESClick()
{
    const QString quebra = QStringLiteral("\r\n");
    // The figures of the text work out as 8% of 2000, which is 160. An index of 100% gives 1840;
    // 90% gives a discount of 7.2%, or 144, and so 1856; 80% gives 128 and 1872; 70% gives 112 and
    // 1888. Changing one number means recalculating the others.
    MostraMensagem(S("Percentual que será considerado no Desconto Máximo e Ideal do produto ou tabela de preço. Exemplo: ")
                       + quebra + quebra + S("À VISTA - Índice de 100% do desconto") + quebra
                       + S("2X - Índice de 90% do desconto") + quebra + S("3X - Índice de 80% do desconto") + quebra
                       + S("4X - Índice de 70% do desconto") + quebra + quebra
                       + S("Então, um produto de R$ 2.000,00 que tem um desconto ideal de 8% seria vendido no plano:")
                       + quebra + quebra + S("À VISTA por R$ 1.840,00") + quebra + S("2X por R$ 1.856,00") + quebra
                       + S("3X por R$ 1.872,00") + quebra + S("4X por R$ 1.888,00"),
                   kAviso, 2);
}

void TfrmPlanos::btIncluiParcelaClick()
{
    TZQuery* c = m_dm->qrPlanoCartao;
    if (!c->Active())
        return;
    // An unposted row is stored first so that the new one does not replace it. The new row stays
    // without a card until DBCARTAOCloseUp fills it.
    if (c->State() != TZDataSetState::dsBrowse)
        c->Post();
    c->Append();
    DBCARTAO->setCurrentIndex(-1);
}

void TfrmPlanos::btExcluiParcelaClick()
{
    TZQuery* c = m_dm->qrPlanoCartao;
    if (c->Active() && !c->IsEmpty())
        c->Delete();
}

void TfrmPlanos::DBCARTAOCloseUp()
{
    TZQuery* c = m_dm->qrPlanoCartao;
    if (!c->Active() || DBCARTAO->currentIndex() < 0)
        return;
    // Picking a card in an empty grid starts the first row by itself, so the include button need
    // not be pressed before it.
    if (c->IsEmpty() && c->State() != TZDataSetState::dsInsert)
        c->Append();
    const QString codigo = DBCARTAO->currentData().toString();
    bool repetido = false;
    const int atual = c->LinhaAtual();
    // Compares the chosen code with every row but the current one, so choosing the same card again
    // for its own row is no duplicate. Codes are compared as numbers, and rows without a card are
    // left out because an empty value could otherwise pass for a number.
    for (int i = 0; i < c->RecordCount(); ++i) {
        if (i == atual)
            continue;
        const int col = c->IndiceCampo(QStringLiteral("CARTAO"));
        if (CurrencyDeVariant(c->ValorLinha(i, col)) == CurrencyDeVariant(codigo) && !c->ValorLinha(i, col).isNull())
            repetido = true;
    }
    if (repetido) {
        MostraMensagem(S("Cartão já informado."), S("Atenção"), 0);
        const auto vazio = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n)).AsString().trimmed().isEmpty(); };
        // A row without branch, plan and card was opened just for this choice, so it is removed
        // along with it: with card 5 listed, adding a row and picking 5 again leaves the grid as
        // it was. A row already filled keeps its former card.
        if (vazio("FILPGT") && vazio("CODPGT") && vazio("CARTAO")) {
            if (c->State() == TZDataSetState::dsInsert)
                c->Cancel();
            else
                c->Delete();
        }
        DBCARTAO->setCurrentIndex(-1);
        return;
    }
    // A browsing row is put into edit, so the choice replaces its card; a row being inserted is
    // simply filled. Posting at once means that the next pick finds this card among the rows.
    if (c->State() == TZDataSetState::dsBrowse)
        c->Edit();
    c->FieldByName(QStringLiteral("CARTAO")).SetValue(codigo.toInt());
    c->FieldByName(QStringLiteral("DESOUT")).SetValue(DBCARTAO->currentText());
    c->Post();
}

void TfrmPlanos::btIncluiFILXPLAClick()
{
    TZQuery* f = m_dm->qrFILXPLA;
    if (!f->Active())
        return;
    // Stores the row being typed before the new one is added, so that neither is lost.
    if (f->State() != TZDataSetState::dsBrowse)
        f->Post();
    f->Append();
    gridFILXPLA->setFocus();
}

void TfrmPlanos::btExcluiFILXPLAClick()
{
    TZQuery* f = m_dm->qrFILXPLA;
    if (f->Active() && (!f->IsEmpty() || f->State() == TZDataSetState::dsInsert)) {
        // A row still being inserted is cancelled, because it is not among the stored rows yet;
        // any other row is deleted and waits for the save.
        if (f->State() == TZDataSetState::dsInsert)
            f->Cancel();
        else
            f->Delete();
    }
}

void TfrmPlanos::gridFILXPLARowChanged()
{
    TZQuery* f = m_dm->qrFILXPLA;
    // A row being typed (inserted or edited) is left alone.
    if (!m_editando || !f->Active() || f->IsEmpty() || f->State() != TZDataSetState::dsBrowse)
        return;
    const auto vazio = [f](const char* c) { return f->FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty(); };
    // Removes the row the cursor stands on when neither branch nor unit is filled; one of the two
    // is enough to keep it. The call arrives through a zero timer, so the grid has finished
    // changing rows before one disappears.
    if (vazio("CODCTR") && vazio("FILSEL"))
        f->Delete();
}

// ------------------------------------------------------------------ keys and closing

bool TfrmPlanos::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    if (ev->type() == QEvent::FocusOut && w) {
        const auto razao = static_cast<QFocusEvent*>(ev)->reason();
        // Switching to another window or opening a popup list also takes the focus away, but the
        // user has not left the control. Without this test, dropping down Localiza would already
        // open a plan.
        const bool saiu = razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason;
        // Queued so that the focus change ends first: LocalizaExit enables controls and moves the
        // focus itself, which must not happen in the middle of the event.
        if (saiu && w == Localiza && !m_editando)
            QMetaObject::invokeMethod(this, [this] { LocalizaExit(); }, Qt::QueuedConnection);
        else if (saiu && w == DBAPLICA && m_editando)
            DBAPLICAExit();
        else if (saiu && m_editando && (w == DBPARMIN || w == DBPARMAX || w == DBPARIDE))
            CorPrazoMedio(static_cast<QLineEdit*>(w), w == DBPARMIN ? DBPZOMIN : w == DBPARMAX ? DBPZOMAX : DBPZOIDE);
        else if (saiu && w == cb_codfin && m_editando)
            TrataUsaDeb();
    }
    // Trims on entering as well as on leaving. setText clears the modified flag of the edit, so it
    // is set again to keep the change marked as typed.
    if ((ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut) && w == DBDESPGT) {
        const QString aparado = DBDESPGT->text().trimmed();
        if (aparado != DBDESPGT->text()) {
            DBDESPGT->setText(aparado);
            DBDESPGT->setModified(true);
        }
    }
    // The completed code replaces the text only if it differs, so an untouched field is not marked
    // as modified just by passing through it.
    if (ev->type() == QEvent::FocusOut && w == DBcodext && m_editando) {
        const QString completo = CompletaCodigoExternoPlano(DBcodext->text());
        if (completo != DBcodext->text()) {
            DBcodext->setText(completo);
            DBcodext->setModified(true);
        }
    }
    // Keys typed in a window of their own, such as a popup list, are not touched. The four
    // shortcut keys go to keyPressEvent first and are consumed, so a grid or list cannot use Esc
    // for itself.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        const int tecla = k->key();
        if (tecla == Qt::Key_F6 || tecla == Qt::Key_F10 || tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        // The key may reach the grid itself, its viewport or an editor inside the viewport, so the
        // widget, its parent and its grandparent are tested. Within a grid Enter and the
        // apostrophe keep their usual effect; elsewhere both move to the next control.
        const bool naGrade = qobject_cast<TZGrade*>(w) || qobject_cast<TZGrade*>(w->parentWidget())
                             || (w->parentWidget() && qobject_cast<TZGrade*>(w->parentWidget()->parentWidget()));
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter || k->text() == QLatin1String("'")) && !naGrade) {
            focusNextChild();
            return true;
        }
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->property("DisplayFormat").isValid() && k->text().size() == 1) {
            // The helper receives the character by reference and can change it; a null character
            // or code 7 afterwards means it was refused, and the key is swallowed. Otherwise the
            // original key event goes on to the edit.
            QChar c = k->text().at(0);
            LimitaDigitacaoNumerica(c, e);
            if (c.isNull() || c.unicode() == 7)
                return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmPlanos::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F6:
        // A shortcut works only while its button is enabled, which keeps it within the current
        // mode; the key is consumed either way.
        if (BtnDesativa->isEnabled())
            BtnDesativaClick();
        return;
    case Qt::Key_F10:
        if (BtnNovo->isEnabled())
            BtnNovoClick();
        return;
    case Qt::Key_F12:
        if (OkBtn->isEnabled())
            OKBtnClick();
        return;
    case Qt::Key_Escape:
        // Esc first leaves the edit, with its question, and closes the window only when no plan is
        // open.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmPlanos::closeEvent(QCloseEvent* e)
{
    // The undo button is enabled only during editing, so it serves as the test for an open plan.
    if (BtnDesfaz->isEnabled() && Alterado()) {
        const int r = MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar ?"), kAviso, 4);
        // A save that is refused or fails keeps the window and what was typed.
        if (r == idCancel || (r == idYes && !OKBtnClick())) {
            e->ignore();
            return;
        }
        // Without saving, the edit is dropped in the usual way before the tables are closed.
        if (r == idNo)
            CancelaEdicao();
    }
    HabilitaPainel(pnlFilhoPla, 1);
    m_dm->FechaTabelas();
    // Closing moves the focus, and with the flag off the focus handlers for the open plan do not
    // write to tables that are closed. LocalizaExit is held back by its own test of whether Planos
    // is active.
    m_editando = false;
    QWidget::closeEvent(e);
}
