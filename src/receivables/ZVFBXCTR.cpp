/*
 * Takes the receipt window from the criteria to the marked rows and their footers.
 * btPesquisarClick checks the criteria, lets ProcessaTitulos run and has m_dm fill qrDin_Contas,
 * which MostraResultado puts on the screen. A new mark, from the grid, from code or from the bulk
 * buttons, has to pass ConfirmaMarcaOutraFilial; accepted marks lead to AposMarcacao, where
 * editing, footers and colours are renewed. m_marcando silences the ValorAlterado handlers while
 * code writes marks itself. HabilitaCriterios switches between criteria and result, and
 * ReiniciaTela closes the result and leads back.
 */
#include "ZVFBXCTR.h"

#include "ZVCGrade.h"
#include "ZVDBXCTR.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Ties the name to a factory at static initialisation. No data module is handed over, so the
// constructor falls back on CriaDmContasAReceber.
static TRegistraJanela s_registro("frmContasAReceber", [](QWidget* pai) -> QWidget* { return new TfrmContasAReceber(pai); });

namespace {

constexpr int DominioFiliais = 31;
constexpr int DominioPortadores = 20;
// Goes as a condition into the loading of ComboPortador, so it has to stay a valid expression over
// the columns of that domain's table.
const char* const FiltroPortadores = "CODTAB >= 0 AND tipcob not in ('E','+','-')";

// The columns a marked open row opens for editing (VLRDES too, though not shown).
const QStringList& CamposEditaveis()
{
    // The names are in upper case because CampoEditavelLinha folds a name to upper case before it
    // looks here; a lower-case entry would not be found. The list is built once, at the first
    // call.
    static const QStringList l{QStringLiteral("VLRPGT"), QStringLiteral("VLRTAX"), QStringLiteral("VLRDIF"),
                               QStringLiteral("VLRDIFCOR"), QStringLiteral("PAGAME"), QStringLiteral("PORTAD"),
                               QStringLiteral("PORSAL"), QStringLiteral("OBSERV"), QStringLiteral("TITCTA"),
                               QStringLiteral("VLRDES")};
    return l;
}

// The footers: field and digits of its display.
struct TRodapeConta {
    // Has to be a field that SomaMarcadas can add up. It need not be a grid column: VLRDES has
    // none, and its text is kept in m_rodapes, where TextoRodape finds it.
    const char* campo;
    int digitos;
};
const TRodapeConta RodapesContas[] = {{"VLRPAR", 10}, {"VLRCOR", 10}, {"VLRPGT", 10}, {"VLRDES", 10}, {"VLRLIQ", 10},
                                      {"VLRDIF", 15}, {"VLRDIFCOR", 15}, {"VLRTAX", 12}};

// A tamanho of 0 leaves the length at Qt's default, as for the name boxes. Read-only boxes get Tag
// 0 and the others 1, the same value that Combo gives.
QLineEdit* Edit(QWidget* pai, const char* nome, int tamanho, bool leitura = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0)
        e->setMaxLength(tamanho);
    e->setReadOnly(leitura);
    e->setProperty("Tag", leitura ? 0 : 1);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setProperty("Tag", 1);
    return c;
}

QToolButton* Botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

// Spaces pass beside digits because the boxes are padded when left: "42" in edNUMNOT becomes four
// spaces and 42. An empty text is valid as well, which matters because Qt can withhold
// editingFinished for a text its validator does not accept.
void Digitos(QLineEdit* e, int n)
{
    e->setMaxLength(n);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,%1}").arg(n)), e));
}

} // namespace

// One pass of marks: the answers of the branch rule met so far.
struct TfrmContasAReceber::TPassagemMarcacao {
    // Holds the authorisation code per branch, so a pass over many rows asks m_dm at most once for
    // each branch.
    QHash<QString, int> cache;
    // Counts rows, not branches, and includes rows with code 1 that were turned down because of an
    // earlier refusal.
    int avisos = 0;
    // Once true it stays true for the rest of the pass and blocks each later row of another
    // branch.
    bool recusou = false;
};

// A null dm makes the window use the module from CriaDmContasAReceber. The defaulted destructor
// does not delete it; closeEvent closes its datasets. An accepted close also destroys the window,
// so whoever opened it must not use the pointer after that.
TfrmContasAReceber::TfrmContasAReceber(QWidget* pai, TdmContasAReceber* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmContasAReceber())
{
    setObjectName(QStringLiteral("frmContasAReceber"));
    setWindowTitle(QStringLiteral("Recebimento de Contas"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    // Creation: the receipt date is the server's today.
    DtPgto->setDate(ObtemDataHoraServidor().date());
}

TfrmContasAReceber::~TfrmContasAReceber() = default;

// ------------------------------------------------------------------ layout

void TfrmContasAReceber::MontaTela()
{
    // MontaGrade needs the grid made by MontaResultado, and LigaEventos needs all the widgets,
    // since it connects them by member and installs the key filter on the children found at that
    // moment. New builders belong before these two calls.
    auto* raiz = new QHBoxLayout(this);
    pnCriterios = new QGroupBox(QStringLiteral("Condições de Busca"), this);
    pnCriterios->setObjectName(QStringLiteral("pnCriterios"));
    auto* lc = new QVBoxLayout(pnCriterios);
    lc->addWidget(MontaParceiro());
    lc->addWidget(MontaDocumento());
    lc->addWidget(MontaSituacao());
    lc->addWidget(MontaIndicador());
    lc->addWidget(MontaRodapeCriterios());
    lc->addStretch(1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(pnCriterios, 1);
    esquerda->addWidget(MontaBotoes());
    raiz->addLayout(esquerda);
    raiz->addWidget(MontaResultado(), 1);
    MontaGrade();
    LigaEventos();
    resize(1200, 720);
}

QWidget* TfrmContasAReceber::MontaParceiro()
{
    // Starts without a parent, like the other criteria groups; adding it to the layout of
    // pnCriterios in MontaTela makes that box the owner. This is also what puts the fields under
    // the HabilitaControles call on pnCriterios.
    auto* g = new QGroupBox(QStringLiteral("Parceiro:"));
    auto* l = new QGridLayout(g);
    ckParceiro = new QCheckBox(QStringLiteral("Código"), g);
    ckParceiro->setObjectName(QStringLiteral("ckParceiro"));
    edParFil = Combo(g, "edParFil");
    ComboDlgPar = Edit(g, "ComboDlgPar", 6);
    ComboDlgParBotao = Botao(g, "ComboDlgParBotao", QStringLiteral("..."), QString());
    DBNOMPAR = Edit(g, "DBNOMPAR", 0, true);
    DNULTNOM = Edit(g, "DNULTNOM", 0, true);
    l->addWidget(ckParceiro, 0, 0);
    l->addWidget(edParFil, 0, 1);
    l->addWidget(ComboDlgPar, 0, 2);
    l->addWidget(ComboDlgParBotao, 0, 3);
    l->addWidget(DBNOMPAR, 1, 0, 1, 4);
    l->addWidget(DNULTNOM, 2, 0, 1, 4);
    return g;
}

QWidget* TfrmContasAReceber::MontaDocumento()
{
    auto* g = new QGroupBox(QStringLiteral("Documento:"));
    auto* l = new QGridLayout(g);
    edCODFIL = Combo(g, "edCODFIL");
    edCODSER = Edit(g, "edCODSER", 2);
    edSUBSER = Edit(g, "edSUBSER", 3);
    Digitos(edSUBSER, 3);
    edNUMNOT = Edit(g, "edNUMNOT", 6);
    Digitos(edNUMNOT, 6);
    edNUMPAR = Edit(g, "edNUMPAR", 2);
    Digitos(edNUMPAR, 2);
    const QStringList rotulos{QStringLiteral("Filial"), QStringLiteral("Série"), QStringLiteral("ECF"), QStringLiteral("Número"),
                              QStringLiteral("Parcela")};
    // Goes by position with rotulos, so both lists have to grow together. "ECF" labels edSUBSER,
    // which Criterios reads into numecf.
    const QList<QWidget*> campos{edCODFIL, edCODSER, edSUBSER, edNUMNOT, edNUMPAR};
    for (int i = 0; i < campos.size(); ++i) {
        l->addWidget(new QLabel(rotulos[i], g), 0, i);
        l->addWidget(campos[i], 1, i);
    }
    return g;
}

QWidget* TfrmContasAReceber::MontaSituacao()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGroupBox(QStringLiteral("Situação:"), w);
    auto* lg = new QVBoxLayout(g);
    FiltroData = new TzvFiltroData(g);
    FiltroData->setObjectName(QStringLiteral("FiltroData"));
    // Each row names the column its dates belong to, with a prefix the search query has to know.
    // Criterios walks the rows by number, so a further row takes part in its date test without a
    // change there.
    FiltroData->AdicionaLinha(QStringLiteral("Vendas"), QStringLiteral("VEN.DATHOR"));
    FiltroData->AdicionaLinha(QStringLiteral("Vencimento"), QStringLiteral("REC.DATVEN"));
    FiltroData->setMinimumHeight(90);
    lg->addWidget(FiltroData);
    l->addWidget(g, 0, 0, 1, 2);
    ckPortador = new QCheckBox(QStringLiteral("Portador"), w);
    ckPortador->setObjectName(QStringLiteral("ckPortador"));
    ComboPortador = Combo(w, "ComboPortador");
    l->addWidget(ckPortador, 1, 0);
    l->addWidget(ComboPortador, 1, 1);
    ckNosNum = new QCheckBox(QStringLiteral("Nosso Número"), w);
    ckNosNum->setObjectName(QStringLiteral("ckNosNum"));
    // The text goes to the search as typed, without padding, hence the hint about leading zeros
    // below: "123" and "00123" are different entries.
    ednosnum = Edit(w, "ednosnum", 20);
    l->addWidget(ckNosNum, 2, 0);
    l->addWidget(ednosnum, 2, 1);
    l->addWidget(new QLabel(QStringLiteral("(Digite também os zeros a esquerda)"), w), 3, 1);
    return w;
}

QWidget* TfrmContasAReceber::MontaIndicador()
{
    auto* g = new QGroupBox(QStringLiteral("Indicador:"));
    auto* l = new QGridLayout(g);
    ckIndicador = new QCheckBox(QStringLiteral("Código"), g);
    ckIndicador->setObjectName(QStringLiteral("ckIndicador"));
    edFilInd = Combo(g, "edFilInd");
    ComboDlgInd = Edit(g, "ComboDlgInd", 6);
    ComboDlgIndBotao = Botao(g, "ComboDlgIndBotao", QStringLiteral("..."), QString());
    DBNOMCLIIND = Edit(g, "DBNOMCLIIND", 0, true);
    DBULTNOMIND = Edit(g, "DBULTNOMIND", 0, true);
    l->addWidget(ckIndicador, 0, 0);
    l->addWidget(edFilInd, 0, 1);
    l->addWidget(ComboDlgInd, 0, 2);
    l->addWidget(ComboDlgIndBotao, 0, 3);
    l->addWidget(DBNOMCLIIND, 1, 0, 1, 4);
    l->addWidget(DBULTNOMIND, 2, 0, 1, 4);
    return g;
}

QWidget* TfrmContasAReceber::MontaRodapeCriterios()
{
    auto* w = new QWidget;
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    DtPgto = new QDateEdit(w);
    DtPgto->setObjectName(QStringLiteral("DtPgto"));
    DtPgto->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtPgto->setProperty("Tag", 1);
    DtPgto->setProperty("HelpContext", 1);
    // From here on a blank date is possible; DataPreenchida is the test for it, and Criterios
    // turns it into an invalid QDate.
    PermiteDataEmBranco(DtPgto);
    DBComboOrd = Combo(w, "DBComboOrd");
    // The position of an item is what Criterios passes as ordenacao, so reordering the list
    // changes what a given number asks of the search.
    DBComboOrd->addItems(ItensOrdenacaoRecebimento());
    DBComboOrd->setCurrentIndex(0);
    l->addWidget(new QLabel(QStringLiteral("Recebimento em"), w), 0, 0);
    l->addWidget(DtPgto, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Ordenação"), w), 1, 0);
    l->addWidget(DBComboOrd, 1, 1);
    return w;
}

// The criteria's tool bar: it stays enabled while the criteria are greyed.
QWidget* TfrmContasAReceber::MontaBotoes()
{
    // The parent is the window and not pnCriterios, so the HabilitaControles call on pnCriterios
    // does not reach these buttons; HabilitaCriterios sets each of them itself.
    auto* w = new QWidget(this);
    auto* botoes = new QHBoxLayout(w);
    botoes->setContentsMargins(0, 0, 0, 0);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), w);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Pesquisa. Via teclado use F4."));
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), w);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancela a operação. Via teclado use ESC."));
    btOK = new QPushButton(QStringLiteral("O&K"), w);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Inicia o(s) recebimento(s). Via teclado use F12"));
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btCancelar);
    botoes->addWidget(btOK);
    return w;
}

QWidget* TfrmContasAReceber::MontaResultado()
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QHBoxLayout;
    btZoom = Botao(w, "btZoom", QStringLiteral("Zoom"), QStringLiteral("Ativa exibição detalhada"));
    btInverter = Botao(w, "btInverter", QStringLiteral("Inverter"), QStringLiteral("Inverter receber"));
    btMarcarTodos = Botao(w, "btMarcarTodos", QStringLiteral("Marcar"), QStringLiteral("Marcar todos receber"));
    btDesmarcarTodos = Botao(w, "btDesmarcarTodos", QStringLiteral("Desmarcar"), QStringLiteral("Desmarcar todos receber"));
    btFinanceiro = Botao(w, "btFinanceiro", QStringLiteral("Financeiro"), QStringLiteral("Visualiza Lançamentos Financeiros"));
    btReplicar = Botao(w, "btReplicar", QStringLiteral("Replicar"), QString());
    pmReplicar = new QMenu(btReplicar);
    pmReplicar->setObjectName(QStringLiteral("pmReplicar"));
    miReplicarTodos = pmReplicar->addAction(QStringLiteral("Replicar para todos"));
    miReplicarTodos->setObjectName(QStringLiteral("miReplicarTodos"));
    miReplicarMarcados = pmReplicar->addAction(QStringLiteral("Replicar para marcados"));
    miReplicarMarcados->setObjectName(QStringLiteral("miReplicarMarcados"));
    btReplicar->setMenu(pmReplicar);
    // In this mode the arrow opens the menu, while a press on the button itself is an ordinary
    // click and opens nothing.
    btReplicar->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro, btReplicar})
        barra->addWidget(b);
    barra->addStretch(1);
    l->addLayout(barra);
    grdItens = new TZGrade(w);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    l->addWidget(grdItens, 1);
    pnDetalhe = new QWidget(w);
    pnDetalhe->setObjectName(QStringLiteral("pnDetalhe"));
    auto* ld = new QVBoxLayout(pnDetalhe);
    ld->setContentsMargins(0, 0, 0, 0);
    lvParceiro = new QTreeWidget(pnDetalhe);
    lvParceiro->setObjectName(QStringLiteral("lvParceiro"));
    lvParceiro->setHeaderLabels({QStringLiteral("Parceiro"), QString()});
    lvParceiro->setRootIsDecorated(false);
    // AtualizaDetalhe fills these rows by index, so a row added or moved here has to be followed
    // there.
    for (const char* r : {"Razão Social", "Nome Fantasia", "Venda", "Valor Líqüido"})
        new QTreeWidgetItem(lvParceiro, QStringList{QString::fromUtf8(r), QString()});
    ld->addWidget(lvParceiro);
    pnDetalhe->hide();
    l->addWidget(pnDetalhe);
    return w;
}

void TfrmContasAReceber::MontaGrade()
{
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    // Joins field, width, title, T for read-only or F, and an optional group with tabs.
    // c("VLRPAR", 11, "Restante", true, "Valores") gives VLRPAR, 11, Restante, T, Valores; an
    // empty group leaves out its tab as well.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura, const char* grupo = "") {
        return QString::fromLatin1(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
               + QString::fromUtf8(titulo) + QLatin1Char('\t') + (leitura ? QLatin1Char('T') : QLatin1Char('F'))
               + (*grupo ? QLatin1Char('\t') + QString::fromUtf8(grupo) : QString());
    };
    // Apart from VIRTUAL, each column passed as editable is also listed in CamposEditaveis. Keep
    // the two in step: F opens the column in general, and CampoEditavelLinha then decides for the
    // row.
    grdItens->SetSelected(
        {c("VIRTUAL", 5, "Receber", false), c("NOMCLI", 25, "Cliente", true), c("ULTNOM", 20, "Nome Fantasia", true),
         c("CODFIL", 4, "Filial", true, "Nota Fiscal"), c("CODSER", 4, "Série", true, "Nota Fiscal"),
         c("NUMECF", 4, "ECF", true, "Nota Fiscal"), c("NUMNOT", 7, "Número", true, "Nota Fiscal"),
         c("PORTAD", 16, "Portador", false), c("DATHOR", 10, "Data da~Venda", true),
         c("DATVEN", 10, "Data de~Vencimento", true), c("PAGAME", 10, "Data de~Recebimento", false),
         c("VLRLIQ", 11, "Valor~Líquido", true), c("NUMPAR", 5, "Nº da ~Parcela", true),
         c("SUBPAR", 5, "Nº da~Subparcela", true), c("VLRPAR", 11, "Restante", true, "Valores"),
         c("VLRCOR", 12, "Corrigido", true, "Valores"), c("VLRPGT", 11, "Recebido", false, "Valores"),
         c("VLRTAX", 11, "Taxa Bancária", false, "Valores"), c("VLRDIF", 11, "Parcela", false, "Saldo"),
         c("VLRDIFCOR", 11, "Corrigido", false, "Saldo"), c("PORSAL", 16, "Portador", false, "Saldo"),
         c("NOSNUM", 15, "Nosso Número", true), c("OPEREC", 20, "Operação parcela", true),
         c("TITAVU", 5, "Título Avulso", true), c("TITCTA", 20, "Conta~Pagamento Avulso", false),
         c("IND_NOMCLI", 20, "Nome~Indicador", true), c("IND_ULTNOM", 20, "Nome Fantasia~Indicador", true),
         c("OBSERV", 30, "Observação", false)});
    grdItens->SetDataSet(m_dm->qrDin_Contas);
    grdItens->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    // Gives TITAVU the mark editor, so that its flag appears as a mark. The column is read-only in
    // the list above, so this serves for display.
    TZEditorColuna avulso;
    avulso.tipo = TZEditorColuna::ecMarca;
    grdItens->DefineEditorColuna(QStringLiteral("TITAVU"), avulso);
    grdItens->SetColunasFixas(1);
    for (const TRodapeConta& r : RodapesContas)
        grdItens->DefineRodape(QString::fromLatin1(r.campo), rfTexto, QString());
    // VIRTUAL stays grey although it takes marks. In the other columns white shows that
    // CampoEditavelLinha allows editing, so after a change of mark the colours have to be computed
    // again, which AposMarcacao does.
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QColor cinza = palette().color(QPalette::Button);
        a.texto = Qt::black;
        if (campo.compare(QLatin1String("VIRTUAL"), Qt::CaseInsensitive) == 0)
            a.fundo = cinza;
        else
            a.fundo = CampoEditavelLinha(campo) ? QColor(Qt::white) : cinza;
    };
    ConfiguraEdicaoBaixa();
}

void TfrmContasAReceber::LigaEventos()
{
    // The checkbox is the context object, so the connection ends with it, and the list of widgets
    // is copied into the handler. clicked is not emitted by setChecked; code that ticks a box has
    // to set the dependent widgets itself.
    const auto dependente = [](QCheckBox* ck, const QList<QWidget*>& ws) {
        QObject::connect(ck, &QCheckBox::clicked, ck, [ck, ws](bool) {
            for (QWidget* w : ws)
                w->setEnabled(ck->isChecked() && ck->isEnabled());
            if (ck->parentWidget())
                ColoreCamposObrigatorios(ck->parentWidget());
        });
    };
    dependente(ckParceiro, {edParFil, ComboDlgPar, ComboDlgParBotao});
    dependente(ckIndicador, {edFilInd, ComboDlgInd, ComboDlgIndBotao});
    dependente(ckPortador, {ComboPortador});
    dependente(ckNosNum, {ednosnum});
    // isModified is true only after typing, since setText clears it. Tabbing through the box, or
    // leaving it after BuscaParceiro filled it, therefore looks nothing up.
    connect(ComboDlgPar, &QLineEdit::editingFinished, this, [this] {
        if (ComboDlgPar->isModified())
            BuscaParceiro(false);
    });
    connect(ComboDlgParBotao, &QToolButton::clicked, this, [this] { BuscaParceiro(true); });
    connect(ComboDlgInd, &QLineEdit::editingFinished, this, [this] {
        if (ComboDlgInd->isModified())
            BuscaIndicador(false);
    });
    connect(ComboDlgIndBotao, &QToolButton::clicked, this, [this] { BuscaIndicador(true); });
    // setText does not emit textEdited, so writing the upper-case text back does not call the
    // handler again.
    connect(edCODSER, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            edCODSER->setText(t.toUpper());
    });
    // ECF and number are padded on the left and the instalment on the right: "7" becomes two
    // spaces and 7 in edSUBSER, but 7 and a space in edNUMPAR. A box with only spaces is emptied.
    connect(edSUBSER, &QLineEdit::editingFinished, this,
            [this] { edSUBSER->setText(edSUBSER->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(edSUBSER->text(), QLatin1Char(' '), 3)); });
    connect(edNUMNOT, &QLineEdit::editingFinished, this,
            [this] { edNUMNOT->setText(edNUMNOT->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(edNUMNOT->text(), QLatin1Char(' '), 6)); });
    connect(edNUMPAR, &QLineEdit::editingFinished, this,
            [this] { edNUMPAR->setText(edNUMPAR->text().trimmed().isEmpty() ? QString() : PreencheDireita(edNUMPAR->text(), QLatin1Char(' '), 2)); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(btInverter, &QToolButton::clicked, this, [this] { InverterClick(); });
    connect(btMarcarTodos, &QToolButton::clicked, this, [this] { MarcarTodosClick(); });
    connect(btDesmarcarTodos, &QToolButton::clicked, this, [this] { DesmarcarTodosClick(); });
    connect(btFinanceiro, &QToolButton::clicked, this, [this] { FinanceiroClick(); });
    TZQuery* q = m_dm->qrDin_Contas;
    // Handles marks set in the grid. Old and new value are both reduced to marked or not, so a
    // change from an empty value to "F" is no event. m_marcando keeps out the marks that code
    // writes, which would otherwise start the branch check again from inside it.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int linha, int coluna, const QVariant& anterior) {
        if (m_marcando || coluna != q->IndiceCampo(QStringLiteral("VIRTUAL")))
            return;
        const bool agora = q->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        if (agora != (anterior.toString() == QLatin1String("T")))
            MarcaLinha(linha, agora);
    });
    // Covers the other columns: an edited amount changes the sums of the marked rows. Marks get
    // their footers through AposMarcacao, so VIRTUAL is left out here.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (!m_marcando && coluna != q->IndiceCampo(QStringLiteral("VIRTUAL")))
            AtualizaRodapes();
    });
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhe(); });
    // The window filters itself in order to see its own WindowActivate event; eventFilter tells
    // the two uses apart by comparing o with this.
    installEventFilter(this);
    // Item views and their direct children keep their keys, as Enter and the arrows have a meaning
    // of their own inside them.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

// ------------------------------------------------------------------ show and criteria state

void TfrmContasAReceber::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado) {
        AtualizaNomes();
        return;
    }
    m_mostrado = true;
    // The blank entry goes in after the domain is loaded, so that it ends up first and can stand
    // for no branch. When findData below does not know a branch it gives -1, which leaves the
    // combo without a selection and its data empty.
    for (QComboBox* c : {edParFil, edCODFIL, edFilInd}) {
        PreencheComboDominio(c, DominioFiliais);
        c->insertItem(0, QString(), QString());
    }
    edParFil->setCurrentIndex(edParFil->findData(FilialAtual));
    edFilInd->setCurrentIndex(edFilInd->findData(FilialAtual));
    edCODFIL->setCurrentIndex(0);
    // An empty answer means the user is not tied to one branch. The value has to be known before
    // ReiniciaTela below, since HabilitaCriterios reads it to lock edCODFIL.
    m_filialFixa = m_dm->FilialFixaUsuario(FilialUsuario, CodigoUsuario);
    if (!m_filialFixa.isEmpty()) {
        const int i = edCODFIL->findData(m_filialFixa);
        if (i >= 0)
            edCODFIL->setCurrentIndex(i);
    }
    PreencheComboDominioFiltro(ComboPortador, DominioPortadores, QString::fromLatin1(FiltroPortadores));
    ComboPortador->insertItem(0, QString(), QString());
    ComboPortador->setCurrentIndex(0);
    ReiniciaTela();
    ckParceiro->setFocus();
}

// Activation: the names follow the partner and indicator keys filled (another window may
// have changed the partner meanwhile).
void TfrmContasAReceber::AtualizaNomes()
{
    // Does the same work for partner and indicator. With the checkbox clear, or branch or code
    // missing, the names on the screen stay as they are; a complete key that is no longer found
    // empties both. The code is padded to six before the lookup, "123" as three spaces and 123.
    const auto nomes = [](bool ativo, const QString& fil, const QString& cod, const std::function<bool(const QString&, const QString&)>& abre,
                          TZQuery* q, QLineEdit* nome, QLineEdit* fantasia) {
        if (fil.isEmpty() || cod.trimmed().isEmpty() || !ativo)
            return;
        const bool achou = abre(fil, PreencheEsquerda(cod, QLatin1Char(' '), 6));
        nome->setText(achou ? q->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
        fantasia->setText(achou ? q->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
    };
    nomes(ckParceiro->isChecked(), edParFil->currentData().toString(), ComboDlgPar->text(),
          [this](const QString& f, const QString& c) { return m_dm->AbreParceiro(f, c); }, m_dm->Parceiro, DBNOMPAR, DNULTNOM);
    nomes(ckIndicador->isChecked(), edFilInd->currentData().toString(), ComboDlgInd->text(),
          [this](const QString& f, const QString& c) { return m_dm->AbreIndicador(f, c); }, m_dm->qrIndicador, DBNOMCLIIND,
          DBULTNOMIND);
}

// Switches the window between criteria (true) and result (false). The group is set first and the
// exceptions after it, so the lock on a fixed branch has the last word over HabilitaControles.
void TfrmContasAReceber::HabilitaCriterios(bool habilita)
{
    HabilitaControles(pnCriterios, habilita);
    btPesquisar->setEnabled(habilita);
    FiltroData->setEnabled(habilita);
    // A user with a fixed branch keeps it.
    if (habilita && !m_filialFixa.isEmpty())
        edCODFIL->setEnabled(false);
    btOK->setEnabled(!habilita);
    btCancelar->setEnabled(!habilita);
    for (QToolButton* b : {btZoom, btInverter, btMarcarTodos, btDesmarcarTodos, btFinanceiro})
        b->setEnabled(!habilita);
    // btReplicar is only ever switched off here. Showing a result does not enable it, so it must
    // not be added to the list above.
    if (habilita)
        btReplicar->setEnabled(false);
    grdItens->setEnabled(!habilita);
    ColoreCamposObrigatorios(pnCriterios);
}

void TfrmContasAReceber::ReiniciaTela()
{
    // The zoom is closed while the query is still open, because ZoomClick makes the hidden fields
    // visible again and needs them to exist. The footers come last, as they are blanked only once
    // the query is inactive.
    if (m_zoom)
        ZoomClick();
    m_dm->FechaPesquisa();
    DadosAlterados = false;
    HabilitaCriterios(true);
    AtualizaRodapes();
}

// ------------------------------------------------------------------ partner and indicator

void TfrmContasAReceber::BuscaParceiro(bool dialogo)
{
    // From the button both keys start empty; a typed code goes in padded to six with the branch
    // chosen beside it. LocalizaParceiro is expected to leave the partner found in fil and cod,
    // which are then written to the boxes. On false the method leaves everything as it was.
    QString fil = dialogo ? QString() : edParFil->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgPar->text(), QLatin1Char(' '), 6);
    if (!dialogo && ComboDlgPar->text().trimmed().isEmpty())
        return;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edParFil->setCurrentIndex(edParFil->findData(fil));
    ComboDlgPar->setText(cod);
    ComboDlgPar->setModified(false);
    // The lookup leaves m_dm->Parceiro on the record whose two names are read next; without a
    // record the fields must not be read, so the boxes are emptied.
    const bool achou = m_dm->AbreParceiro(fil, cod);
    DBNOMPAR->setText(achou ? m_dm->Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
    DNULTNOM->setText(achou ? m_dm->Parceiro->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
}

void TfrmContasAReceber::BuscaIndicador(bool dialogo)
{
    // Takes the same path as BuscaParceiro but reads through AbreIndicador and qrIndicador, so
    // looking up an indicator does not replace the partner record.
    QString fil = dialogo ? QString() : edFilInd->currentData().toString();
    QString cod = dialogo ? QString() : PreencheEsquerda(ComboDlgInd->text(), QLatin1Char(' '), 6);
    if (!dialogo && ComboDlgInd->text().trimmed().isEmpty())
        return;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    edFilInd->setCurrentIndex(edFilInd->findData(fil));
    ComboDlgInd->setText(cod);
    ComboDlgInd->setModified(false);
    const bool achou = m_dm->AbreIndicador(fil, cod);
    DBNOMCLIIND->setText(achou ? m_dm->qrIndicador->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
    DBULTNOMIND->setText(achou ? m_dm->qrIndicador->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
}

// ------------------------------------------------------------------ search

TCriteriosRecebimento TfrmContasAReceber::Criterios() const
{
    // Copies the boxes without changing them. Checkbox and value travel separately, so a code left
    // behind an unticked box is still in the structure and the flag has to be asked. condicoesData
    // is filled later by btPesquisarClick.
    TCriteriosRecebimento c;
    c.parceiro = ckParceiro->isChecked();
    c.filPar = edParFil->currentData().toString();
    c.codPar = ComboDlgPar->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(ComboDlgPar->text(), QLatin1Char(' '), 6);
    c.codfil = edCODFIL->currentData().toString();
    c.codser = edCODSER->text();
    c.numecf = edSUBSER->text();
    c.numnot = edNUMNOT->text();
    c.numpar = edNUMPAR->text();
    c.portador = ckPortador->isChecked();
    c.codPortador = ComboPortador->currentData().toString();
    c.nossoNumero = ckNosNum->isChecked();
    c.nosnum = ednosnum->text();
    c.indicador = ckIndicador->isChecked();
    c.filInd = edFilInd->currentData().toString();
    c.codInd = ComboDlgInd->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(ComboDlgInd->text(), QLatin1Char(' '), 6);
    // One ticked bound with a date is enough: only the upper bound of "Vencimento" already gives
    // true. This is worked out here because the check for at least one condition runs before
    // MontaCondicoes has produced anything.
    for (int i = 0; i < FiltroData->Linhas(); ++i)
        for (TzvItemFiltroData* b : {FiltroData->Inferior(i), FiltroData->Superior(i)})
            c.temDataFiltro = c.temDataFiltro || (b && b->Checked() && b->TemData());
    c.dataPagamento = DataPreenchida(DtPgto) ? DtPgto->date() : QDate();
    c.ordenacao = DBComboOrd->currentIndex();
    c.filialAtual = FilialAtual;
    return c;
}

// A blank date box can show up as the minimum date or as an empty text, so both are tested.
bool TfrmContasAReceber::DataPreenchida(const QDateEdit* d)
{
    return d->date() != d->minimumDate() && !d->text().trimmed().isEmpty();
}

void TfrmContasAReceber::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // The checks run from cheap to costly and stop at the first failure: some condition, a receipt
    // date, an ordering, and then the question about a slow search. Up to there neither the query
    // nor the boxes have been changed.
    TCriteriosRecebimento c = Criterios();
    if (!TemCondicaoRecebimento(c)) {
        MostraMensagem(QStringLiteral("Preencha pelo menos uma das condições para efetuar a pesquisa."), QStringLiteral("Aviso"), 2);
        return;
    }
    if (!c.dataPagamento.isValid()) {
        MostraMensagem(QStringLiteral("Data de pagamento é necessária para efetuar as baixas."), QStringLiteral("Erro"), 0);
        return;
    }
    if (c.ordenacao < 0) {
        MostraMensagem(QStringLiteral("Informe a ordenação."), QStringLiteral("Erro"), 0);
        return;
    }
    if (PesquisaRecebimentoDemorada(c)
        && MostraMensagem(QStringLiteral("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"),
                          QStringLiteral("Pesquisa pedido"), 3) != idYes)
        return;
    // The old result is closed before anything can fail, so the returns from the next two steps
    // need no closing of their own.
    m_dm->FechaPesquisa();
    // c was filled before this padding, so numpar is read again: "3" reaches the search as 3 and a
    // space. F4 can start the search before editingFinished has done it.
    if (!edNUMPAR->text().trimmed().isEmpty())
        edNUMPAR->setText(PreencheDireita(edNUMPAR->text(), QLatin1Char(' '), 2));
    c.numpar = edNUMPAR->text();
    try {
        FiltroData->MontaCondicoes(c.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The titles are processed before the query runs, so the search sees the state they leave
    // behind. If that fails, no search takes place.
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        return; // the title processing showed its own message
    }
    int linhas = 0;
    try {
        linhas = m_dm->Pesquisa(c);
    } catch (const Exception& e) {
        m_dm->FechaPesquisa();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // No rows is not an exception, but it ends in the criteria state as well, with OK and the mark
    // buttons disabled.
    if (linhas == 0) {
        MostraMensagem(QStringLiteral("Nenhuma conta satisfaz a condição"), QStringLiteral("Erro"), 0);
        HabilitaCriterios(true);
        return;
    }
    MostraResultado();
}

void TfrmContasAReceber::MostraResultado()
{
    if (m_zoom)
        ZoomClick();
    // The grid is enabled here, and only an enabled widget can take the focus, so the focus call
    // has to follow.
    HabilitaCriterios(false);
    grdItens->setFocus();
    DadosAlterados = false;
    AtualizaRodapes();
    AtualizaEdicaoLinha();
    // Cleared a second time after the refresh of the row's editing, so that a flag raised on the
    // way does not make an untouched result look changed.
    DadosAlterados = false;
    AtualizaDetalhe();
}

void TfrmContasAReceber::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    // Asks only if something was changed; an answer other than yes keeps the result and its marks.
    if (DadosAlterados
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações ?"), QStringLiteral("Aviso"), 4) != idYes)
        return;
    ReiniciaTela();
}

// ------------------------------------------------------------------ marks

bool TfrmContasAReceber::ConfirmaMarcaOutraFilial(const QString& filialLinha, TPassagemMarcacao& p, bool mostra)
{
    // True means the row may be marked. A row of the current branch passes without a lookup and
    // even after a refusal in the same pass.
    if (filialLinha == FilialAtual)
        return true;
    // After a refusal in this pass no other branch's row is marked, but each one is still
    // read so that the summary warnings tell about it.
    int autbai = 0;
    if (p.cache.contains(filialLinha)) {
        autbai = p.cache.value(filialLinha);
    } else {
        autbai = m_dm->AutorizacaoBaixaFilial(FilialAtual, filialLinha);
        p.cache.insert(filialLinha, autbai);
    }
    // Code 1 allows the mark with a warning. Take rows of branches A, B, A with codes 1, 2, 1: the
    // first is marked, the second refuses and sets recusou, and the third is turned down although
    // avisos rises to 2.
    if (autbai == 1) {
        p.avisos++;
        if (mostra)
            MostraMensagem(QStringLiteral("Você está recebendo uma parcela de uma outra Filial/Empresa."), QStringLiteral("Aviso"), 1);
        return !p.recusou;
    }
    // Code 2 forbids the branch and, through recusou, the remaining foreign rows too. mostra is
    // true for a single mark, which is told at once; a bulk pass gives one summary at its end.
    if (autbai == 2) {
        p.recusou = true;
        if (mostra)
            MostraMensagem(QStringLiteral("Esta filial não tem permissão para receber parcelas de uma outra Filial/Empresa."),
                           QStringLiteral("Aviso"), 1);
        return false;
    }
    // Other codes let the mark through without a warning, unless this pass already met a refusal.
    return !p.recusou;
}

// The mark is already in the row when this runs; the check comes afterwards and takes it back if
// needed. Removing a mark needs no permission. Each call has its own pass, so a refusal has no
// effect on the next mark.
void TfrmContasAReceber::MarcaLinha(int linha, bool marcar)
{
    TZQuery* q = m_dm->qrDin_Contas;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    if (marcar) {
        TPassagemMarcacao p;
        const QString filial = q->ValorLinha(linha, q->IndiceCampo(QStringLiteral("CODFIL"))).toString();
        if (!ConfirmaMarcaOutraFilial(filial, p, true)) {
            // Writing "F" raises ValorAlterado again; the flag keeps the handler from taking it
            // for a mark removed by the user.
            m_marcando = true;
            q->DefineValorMemoria(linha, marca, QStringLiteral("F"));
            m_marcando = false;
            return;
        }
    }
    AposMarcacao();
}

void TfrmContasAReceber::MarcaLinhaAtual(bool marcar)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    // RecNo counts from 1 and the row functions from 0, so record 5 is row 4.
    const int linha = q->RecNo() - 1;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    // The value is written in silence and MarcaLinha is then called directly, so the branch check
    // runs once and not a second time through the signal.
    m_marcando = true;
    q->DefineValorMemoria(linha, marca, marcar ? QStringLiteral("T") : QStringLiteral("F"));
    m_marcando = false;
    MarcaLinha(linha, marcar);
}

// The common end of a change of marks: editing, sums and cell colours all depend on VIRTUAL and
// would otherwise show the state before it.
void TfrmContasAReceber::AposMarcacao()
{
    AtualizaEdicaoLinha();
    AtualizaRodapes();
    grdItens->AtualizaCores();
}

void TfrmContasAReceber::MarcacaoEmMassa(bool inverte)
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!q->Active() || q->IsEmpty())
        return;
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    const int filial = q->IndiceCampo(QStringLiteral("CODFIL"));
    // One pass for all rows, so branch answers are reused and a refusal carries on to the rows
    // below it.
    TPassagemMarcacao p;
    m_marcando = true;
    try {
        for (int i = 0, n = q->RecordCount(); i < n; ++i) {
            const bool marcada = q->ValorLinha(i, marca).toString() == QLatin1String("T");
            // A marked row is cleared when inverting and left alone when marking all, without a
            // new check. Rows T, F, F become F, T, T when inverted and T, T, T when all are
            // marked, provided the branches allow it.
            if (marcada) {
                if (inverte)
                    q->DefineValorMemoria(i, marca, QStringLiteral("F"));
                continue;
            }
            if (ConfirmaMarcaOutraFilial(q->ValorLinha(i, filial).toString(), p, false))
                q->DefineValorMemoria(i, marca, QStringLiteral("T"));
        }
    } catch (...) {
        // Were the flag left set, later clicks on marks would be ignored. Rows marked before the
        // exception keep their mark, so the display is brought up to date before it is passed on.
        m_marcando = false;
        AposMarcacao();
        throw;
    }
    m_marcando = false;
    AposMarcacao();
    // Both messages can follow one pass, since it may meet allowed and forbidden branches. They
    // wait until the flag is down and the screen is current.
    if (p.avisos > 0)
        MostraMensagem(QStringLiteral("Você está recebendo parcela(s) de outra(s) Filial(is)/Empresa(s)."), QStringLiteral("Aviso"), 1);
    if (p.recusou)
        MostraMensagem(QStringLiteral("Esta filial não tem permissão para receber parcela(s) de outra(s) Filial(is)/Empresa(s)."),
                       QStringLiteral("Aviso"), 1);
}

void TfrmContasAReceber::InverterClick()
{
    if (btInverter->isEnabled())
        MarcacaoEmMassa(true);
}

void TfrmContasAReceber::MarcarTodosClick()
{
    if (btMarcarTodos->isEnabled())
        MarcacaoEmMassa(false);
}

void TfrmContasAReceber::DesmarcarTodosClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    if (!btDesmarcarTodos->isEnabled() || !q->Active())
        return;
    // Clearing needs no branch check, so the rows are written directly; the flag saves one handler
    // call per row, and AposMarcacao does the work once.
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    m_marcando = true;
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        q->DefineValorMemoria(i, marca, QStringLiteral("F"));
    m_marcando = false;
    AposMarcacao();
}

// ------------------------------------------------------------------ footers, colours, detail

void TfrmContasAReceber::AtualizaRodapes()
{
    // The texts are kept in m_rodapes as well as in the grid, because TextoRodape also has to
    // answer for a sum without a column. With a closed query they are empty, not zero.
    m_rodapes.clear();
    const bool ativo = m_dm->qrDin_Contas->Active();
    for (const TRodapeConta& r : RodapesContas) {
        const QString campo = QString::fromLatin1(r.campo);
        const QString texto = ativo ? FormatFloat(MontaFormatoNumerico(r.digitos, 2, false, 0), m_dm->SomaMarcadas(campo).ParaReal())
                                    : QString();
        m_rodapes.insert(campo, texto);
        grdItens->DefineTextoRodape(campo, texto);
    }
}

QString TfrmContasAReceber::TextoRodape(const QString& campo) const { return m_rodapes.value(campo); }

bool TfrmContasAReceber::CampoEditavelLinha(const QString& nome) const
{
    // Field names come as the server spells them (lower case on PostgreSQL).
    const QString campo = nome.toUpper();
    TZQuery* q = m_dm->qrDin_Contas;
    // Has to come first: the tests below read the current record, which exists only in an open
    // query with rows.
    if (!q->Active() || q->IsEmpty() || !CamposEditaveis().contains(campo))
        return false;
    // The row must be marked and have FLGEST "A". A marked row of that kind with TITAVU "F" opens
    // VLRPGT but not TITCTA, which also asks for TITAVU "T". The values are trimmed so that
    // trailing blanks do not spoil the comparison.
    if (q->FieldByName(QStringLiteral("VIRTUAL")).AsString() != QLatin1String("T")
        || q->FieldByName(QStringLiteral("FLGEST")).AsString().trimmed() != QLatin1String("A"))
        return false;
    if (campo == QLatin1String("TITCTA"))
        return q->FieldByName(QStringLiteral("TITAVU")).AsString().trimmed() == QLatin1String("T");
    return true;
}

void TfrmContasAReceber::ZoomClick()
{
    m_zoom = !m_zoom;
    TZQuery* q = m_dm->qrDin_Contas;
    // The fields shown in the detail panel are hidden in the grid meanwhile and come back when the
    // zoom closes. FindField may give null, for instance with no open query, and the field is then
    // skipped.
    for (const char* c : {"NOMCLI", "ULTNOM", "DATHOR", "VLRLIQ"})
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            f->Visible = !m_zoom;
    grdItens->AtualizaColunas();
    pnDetalhe->setVisible(m_zoom);
    if (m_zoom) {
        // setFixedHeight sets both minimum and maximum, so closing the zoom has to release both,
        // or the grid would keep this height.
        grdItens->setFixedHeight(327);
    } else {
        grdItens->setMinimumHeight(0);
        grdItens->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    btZoom->setToolTip(m_zoom ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    AtualizaDetalhe();
}

void TfrmContasAReceber::AtualizaDetalhe()
{
    // Called at each cursor move; while the panel is hidden there is nothing to do, and ZoomClick
    // calls it again on opening.
    if (!m_zoom)
        return;
    TZQuery* q = m_dm->qrDin_Contas;
    const bool linha = q->Active() && !q->IsEmpty();
    const auto texto = [&](const char* c) { return linha ? q->FieldByName(QString::fromLatin1(c)).AsString() : QString(); };
    lvParceiro->topLevelItem(0)->setText(1, texto("NOMCLI"));
    lvParceiro->topLevelItem(1)->setText(1, texto("ULTNOM"));
    lvParceiro->topLevelItem(2)->setText(1, linha ? q->FieldByName(QStringLiteral("DATVEN")).AsDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    lvParceiro->topLevelItem(3)->setText(
        1, linha ? FormatFloat(QStringLiteral("#,##0.00"), q->FieldByName(QStringLiteral("VLRLIQ")).AsCurrency().ParaReal()) : QString());
}

void TfrmContasAReceber::FinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Contas;
    // The click handler tests the button as well as the data, since the method can also be called
    // from code while the criteria are showing.
    if (!btFinanceiro->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    const auto v = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)).AsString(); };
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("REC"), v("CODFIL"), v("SEQUEN"), v("NUMPAR"), v("SUBPAR"));
}

// ------------------------------------------------------------------ keys and closing

bool TfrmContasAReceber::FormKeyDown(QKeyEvent* e)
{
    // True tells the caller that the key is used up, also when F4 or F12 found its button
    // disabled. Esc has two steps: it cancels a result first and closes the window once Cancel is
    // disabled.
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // Multi-line editors and item views keep Enter for themselves; without this a line break
        // could not be typed there.
        if (!f || qobject_cast<QAbstractItemView*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TfrmContasAReceber::eventFilter(QObject* o, QEvent* e)
{
    // Waits for the first show, because only then are the branch combos filled that the lookup
    // reads.
    if (o == this && e->type() == QEvent::WindowActivate && m_mostrado)
        AtualizaNomes();
    if (e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter only moves the focus on: leaving an edited box emits its editingFinished once,
        // as Tab does (a typed code is taken there, and a cancelled search is not reopened).
        if (FormKeyDown(k))
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void TfrmContasAReceber::keyPressEvent(QKeyEvent* e)
{
    // Receives keys that the focused child did not use, such as F12 pressed in an item view, which
    // has no filter from this window.
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TfrmContasAReceber::closeEvent(QCloseEvent* e)
{
    if (DadosAlterados) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados. Processar recebimentos antes de fechar ?"),
                                     QStringLiteral("Aviso"), 4);
        // A yes closes the window only if btOKClick reports success; otherwise it stays open with
        // what was entered, as it does on cancel. The answer no falls through and closes without
        // processing.
        if (r == idCancel || (r == idYes && !btOKClick())) {
            e->ignore();
            return;
        }
    }
    // The module is not deleted by the window, so all three datasets are closed by hand before the
    // close is accepted.
    m_dm->FechaPesquisa();
    m_dm->Parceiro->Close();
    m_dm->qrIndicador->Close();
    QWidget::closeEvent(e);
}
