/*
 * Runs a window in which prices are found by filters, repriced row by row or in bulk, and handed
 * to the data module to be programmed. The filter widgets are gathered into one filter value,
 * checked, and passed to the module's search, which fills the dataset qrDin_Grade. The grid, the
 * bulk actions and the detail list all work on that dataset and its cursor, so a bulk action has
 * to put the cursor back. The window is either searching (filters open, grid off) or editing
 * (filters locked, grid on); a search that finds rows enters editing, and storing or cancelling
 * leaves it. Windows are meant to come from Cria, which opens the database connection that closing
 * the window drops.
 */
#include "ZVFREAJMANUAL.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREAJMANUAL.h"
#include "ZVFLCPAR.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Registers the factory under the window's name during static initialisation. The factory passes
// no data module, so the window makes its own, and it can return null when the preparation fails.
static TRegistraJanela s_registro("frmReajManual", [](QWidget* pai) -> QWidget* { return TfrmReajManual::Cria(pai); });

namespace {
const QString Aviso = QStringLiteral("Aviso");
const QString Titulo = QStringLiteral("Reajuste Manual de Preços");
// Domain numbers for PreencheComboDominio. The class combos use domains 0 to 3 straight from their
// loop index in FormShow, so those numbers are taken as well.
constexpr int DominioFiliais = 31;
constexpr int DominioDepartamentos = 4;
constexpr int DominioMoedas = 21;
// The columns the user edits once the rows are listed; the others are read-only.
const QStringList kEditaveis = {QStringLiteral("REPLIC"), QStringLiteral("FLGEST"), QStringLiteral("CODMOE"),
                                QStringLiteral("PRECOV"), QStringLiteral("ACASUG")};
// Fields that move from the grid to the detail list while the list is shown. The order here is the
// order of the lines in the list.
const QStringList kDetalhe = {QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"), QStringLiteral("ITEDIV"), QStringLiteral("ITESUB")};

// Returns the same pointer with its own type, so that a widget can be created, named and stored in
// one expression.
template <class T>
T* Nomeia(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setMaxLength(tamanho);
    return e;
}

// Builds a column description for SetSelected: field, width, title, read-only flag and an optional
// group, separated by tabs. PRECOV with width 12, title "Preço" and group "Novo" gives PRECOV, 12,
// Preço, F, Novo; a field outside kEditaveis gets T and cannot be edited. A title must therefore
// not contain a tab.
QString Coluna(const char* campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    const QString c = QString::fromLatin1(campo);
    QString s = c + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo + QLatin1Char('\t')
                + (kEditaveis.contains(c) ? QLatin1Char('F') : QLatin1Char('T'));
    if (!grupo.isEmpty())
        s += QLatin1Char('\t') + grupo;
    return s;
}

// Gives an empty string when nothing is chosen; Filtro relies on this, since converting the empty
// string to a number gives 0.
QString CodigoCombo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

// A value made only of blanks counts as empty, just like null.
bool Vazio(const TZField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }
} // namespace

// ---------------------------------------------------------------------------------------
// Construction

TfrmReajManual* TfrmReajManual::Cria(QWidget* pai, TdmReajManual* dm)
{
    // Creation has two steps because the constructor cannot report a failure. Prepara has already
    // shown its message when it returns false, so the caller only has to cope with a null pointer.
    auto* janela = new TfrmReajManual(pai, dm);
    if (janela->Prepara())
        return janela;
    delete janela;
    return nullptr;
}

// A module passed in is used as it is; otherwise one is created. It is set before the body runs
// because CriaGrade already binds the grid to its dataset.
TfrmReajManual::TfrmReajManual(QWidget* pai, TdmReajManual* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmReajManual())
{
    setObjectName(QStringLiteral("frmReajManual"));
    setWindowTitle(Titulo);
    // An accepted close destroys the window, so a pointer kept by a caller is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QHBoxLayout(this);
    // Named apart from other windows' filter panels: the locking keeps its state by name.
    pnFiltros = Nomeia(new QWidget(this), "pnFiltrosReajManual");
    pnFiltros->setFixedWidth(300);
    raiz->addWidget(pnFiltros);
    auto* centro = new QWidget(this);
    raiz->addWidget(centro, 1);
    auto* direita = new QWidget(this);
    raiz->addWidget(direita);
    // The three panels must be built before LigaEventos, which connects widgets from all of them,
    // and before EstadoPesquisa, which disables the grid and the buttons.
    CriaFiltros(pnFiltros);
    CriaGrade(centro);
    CriaBarraDireita(direita);
    LigaEventos();
    EstadoPesquisa();
    resize(1000, 560);
}

TfrmReajManual::~TfrmReajManual()
{
    // The module may outlive the window when it was passed in. The grid lets go of the dataset,
    // and the ACASUG handler, which captures this window, is removed so that a later change cannot
    // call into a destroyed object.
    dbgGrade->SetDataSet(nullptr);
    // FindField is used because the field need not exist, for instance when no search was ever
    // made.
    if (m_dm && m_dm->qrDin_Grade)
        if (TZField* f = m_dm->qrDin_Grade->FindField(QStringLiteral("ACASUG")))
            f->OnChange = nullptr;
}

bool TfrmReajManual::Prepara()
{
    // The settings dataset is closed first so that opening it reads the settings again. Either
    // failure here shows a message and makes Cria discard the window.
    try {
        m_dm->CFG->Close();
        m_dm->CFG->Open();
    } catch (const std::exception&) {
        MostraMensagem(QStringLiteral("Não foi possível preparar os filtros"), QStringLiteral("Erro"), 0);
        return false;
    }
    try {
        m_dm->ConectaBanco(ServidorBanco);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

void TfrmReajManual::CriaFiltros(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    gbReferencia = Nomeia(new QGroupBox(QStringLiteral("Referência"), painel), "gbReferencia");
    auto* lr = new QHBoxLayout(gbReferencia);
    CheckBoxRef = Nomeia(new QCheckBox(QStringLiteral("Código"), gbReferencia), "CheckBoxRef");
    edReferencia = Texto(gbReferencia, "edReferencia", 30);
    lr->addWidget(CheckBoxRef);
    lr->addWidget(edReferencia, 1);
    l->addWidget(gbReferencia);

    gbPrecos = Nomeia(new QGroupBox(QStringLiteral("Preços"), painel), "gbPrecos");
    auto* lp = new QHBoxLayout(gbPrecos);
    CheckBoxTabela = Nomeia(new QCheckBox(QStringLiteral("Tabela"), gbPrecos), "CheckBoxTabela");
    Cmbtabela = Nomeia(new QComboBox(gbPrecos), "Cmbtabela");
    lp->addWidget(CheckBoxTabela);
    lp->addWidget(Cmbtabela, 1);
    l->addWidget(gbPrecos);

    pcFiltros = Nomeia(new QTabWidget(painel), "pcFiltros");
    auto* tsFiltros = Nomeia(new QWidget(pcFiltros), "tsFiltros");
    auto* tsOutros = Nomeia(new QWidget(pcFiltros), "tsOutros");
    pcFiltros->addTab(tsFiltros, QStringLiteral("Filtros"));
    pcFiltros->addTab(tsOutros, QStringLiteral("Outros Filtros"));
    CriaAbaFiltros(tsFiltros);
    CriaAbaOutros(tsOutros);
    l->addWidget(pcFiltros, 1);

    auto* lo = new QHBoxLayout;
    lo->addWidget(new QLabel(QStringLiteral("Ordenação"), painel));
    DBComboOrd = Nomeia(new QComboBox(painel), "DBComboOrd");
    // The position matters: Filtro turns index 1 into order 1 and anything else into order 0, so a
    // new entry also needs a change there.
    DBComboOrd->addItems({QStringLiteral("Descrição"), QStringLiteral("Referência")});
    lo->addWidget(DBComboOrd, 1);
    l->addLayout(lo);
    btPesquisar = Nomeia(new QPushButton(QStringLiteral("&Pesquisar"), painel), "btPesquisar");
    // Keeps the button from taking Enter the way an auto-default button would; in this window
    // Enter moves the focus, as keyPressEvent does.
    btPesquisar->setAutoDefault(false);
    l->addWidget(btPesquisar);
}

void TfrmReajManual::CriaAbaFiltros(QWidget* aba)
{
    auto* l = new QVBoxLayout(aba);
    gbNome = Nomeia(new QGroupBox(QStringLiteral("Nome do Produto:"), aba), "gbNome");
    auto* ln = new QGridLayout(gbNome);
    edGradeInicia = Texto(gbNome, "edGradeInicia", 30);
    edGradeCom = Texto(gbNome, "edGradeCom", 30);
    ln->addWidget(new QLabel(QStringLiteral("Inicia com"), gbNome), 0, 0);
    ln->addWidget(edGradeInicia, 0, 1);
    ln->addWidget(new QLabel(QStringLiteral("Contém"), gbNome), 1, 0);
    ln->addWidget(edGradeCom, 1, 1);
    l->addWidget(gbNome);

    gbGrade = Nomeia(new QGroupBox(QStringLiteral("Grade:"), aba), "gbGrade");
    auto* lg = new QGridLayout(gbGrade);
    Eddivisao = Texto(gbGrade, "Eddivisao", 10);
    Edsubdivisao = Texto(gbGrade, "Edsubdivisao", 10);
    lg->addWidget(new QLabel(QStringLiteral("Divisão"), gbGrade), 0, 0);
    lg->addWidget(Eddivisao, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Subdivisão"), gbGrade), 1, 0);
    lg->addWidget(Edsubdivisao, 1, 1);
    l->addWidget(gbGrade);

    gbMarca = Nomeia(new QGroupBox(QStringLiteral("Marca"), aba), "gbMarca");
    auto* lm = new QGridLayout(gbMarca);
    edmarcaini = Texto(gbMarca, "edmarcaini", 10);
    edmarcacon = Texto(gbMarca, "edmarcacon", 10);
    lm->addWidget(new QLabel(QStringLiteral("Inicia Com"), gbMarca), 0, 0);
    lm->addWidget(edmarcaini, 0, 1);
    lm->addWidget(new QLabel(QStringLiteral("Contém"), gbMarca), 1, 0);
    lm->addWidget(edmarcacon, 1, 1);
    l->addWidget(gbMarca);

    // Builds a group of check box, branch combo, code, search button and name for a business
    // partner. The members come in as references to pointers, so the widgets created here end up
    // in the class fields for the producer and the supplier alike.
    const auto parceiro = [aba](QGroupBox*& grupo, const char* nomeGrupo, const QString& titulo, QCheckBox*& caixa,
                                const char* nomeCaixa, QComboBox*& filial, const char* nomeFilial, QLineEdit*& codigo,
                                const char* nomeCodigo, QToolButton*& botao, const char* nomeBotao, QLabel*& nome,
                                const char* nomeNome) {
        grupo = Nomeia(new QGroupBox(aba), nomeGrupo);
        auto* lp = new QGridLayout(grupo);
        caixa = Nomeia(new QCheckBox(titulo, grupo), nomeCaixa);
        filial = Nomeia(new QComboBox(grupo), nomeFilial);
        // Six characters is also the width to which ProdutorSaida and FornecedorSaida pad the
        // code; change them together.
        codigo = Texto(grupo, nomeCodigo, 6);
        botao = Nomeia(new QToolButton(grupo), nomeBotao);
        botao->setText(QStringLiteral("..."));
        // A click does not move the focus out of the code field, so the click itself does not set
        // off the lookup made on leaving that field.
        botao->setFocusPolicy(Qt::NoFocus);
        nome = Nomeia(new QLabel(grupo), nomeNome);
        lp->addWidget(caixa, 0, 0, 1, 3);
        lp->addWidget(filial, 1, 0);
        lp->addWidget(codigo, 1, 1);
        lp->addWidget(botao, 1, 2);
        lp->addWidget(nome, 2, 0, 1, 3);
    };
    parceiro(gbProdutor, "gbProdutor", QStringLiteral("Produtor"), CheckBoxMarca, "CheckBoxMarca", edMarcaFil, "edMarcaFil",
             ComboDlgMarca, "ComboDlgMarca", btMarca, "btMarca", lbNomeMarca, "lbNomeMarca");
    parceiro(gbFornecedor, "gbFornecedor", QStringLiteral("Fornecedor"), CheckBoxFornec, "CheckBoxFornec", ComboFilFornec,
             "ComboFilFornec", ComboDlgFornec, "ComboDlgFornec", btFornec, "btFornec", lbNomeFornec, "lbNomeFornec");
    l->addWidget(gbProdutor);
    l->addWidget(gbFornecedor);
    l->addStretch();
}

void TfrmReajManual::CriaAbaOutros(QWidget* aba)
{
    auto* l = new QVBoxLayout(aba);
    gbEspecificacao = Nomeia(new QGroupBox(QStringLiteral("Especificação do Produto:"), aba), "gbEspecificacao");
    auto* le = new QHBoxLayout(gbEspecificacao);
    edEspecificacao = Texto(gbEspecificacao, "edEspecificacao", 30);
    le->addWidget(edEspecificacao);
    l->addWidget(gbEspecificacao);

    auto* lc = new QGridLayout;
    CheckBoxDepto = Nomeia(new QCheckBox(QStringLiteral("Departamento"), aba), "CheckBoxDepto");
    ComboDepto = Nomeia(new QComboBox(aba), "ComboDepto");
    lc->addWidget(CheckBoxDepto, 0, 0);
    lc->addWidget(ComboDepto, 0, 1);
    // Row 0 of the layout belongs to the department, so class i goes to row i + 1. The numbered
    // captions are provisional: FormShow replaces them with the names from the data module.
    for (int i = 0; i < 4; ++i) {
        CheckBoxClasse[i] = new QCheckBox(QStringLiteral("Classe %1").arg(i + 1), aba);
        CheckBoxClasse[i]->setObjectName(QStringLiteral("CheckBoxClasse%1").arg(i + 1));
        ComboClasse[i] = new QComboBox(aba);
        ComboClasse[i]->setObjectName(QStringLiteral("ComboClasse%1").arg(i + 1));
        lc->addWidget(CheckBoxClasse[i], i + 1, 0);
        lc->addWidget(ComboClasse[i], i + 1, 1);
    }
    l->addLayout(lc);

    auto* gv = Nomeia(new QGroupBox(aba), "gbValor");
    auto* lv = new QGridLayout(gv);
    cb_Valor = Nomeia(new QCheckBox(QStringLiteral("Preço:"), gv), "cb_Valor");
    ed_ValIni = Texto(gv, "ed_ValIni", 15);
    ed_ValFim = Texto(gv, "ed_ValFim", 15);
    lv->addWidget(cb_Valor, 0, 0, 1, 2);
    lv->addWidget(new QLabel(QStringLiteral("De"), gv), 1, 0);
    lv->addWidget(ed_ValIni, 1, 1);
    lv->addWidget(new QLabel(QStringLiteral("Até"), gv), 2, 0);
    lv->addWidget(ed_ValFim, 2, 1);
    l->addWidget(gv);
    l->addStretch();
}

void TfrmReajManual::CriaGrade(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* meio = new QHBoxLayout;
    dbgGrade = Nomeia(new TZGrade(painel), "dbgGrade");
    // Rows come only from the search; the user changes them but neither adds nor removes any.
    dbgGrade->AllowInsert = false;
    dbgGrade->AllowDelete = false;
    const QString atual = QStringLiteral("Atual"), novo = QStringLiteral("Novo"), psi = QStringLiteral("Preço Psicológico");
    // "Ativo", "Moeda" and "Preço" appear more than once, and only the group tells them apart:
    // FLAG, MOEDA and PRECO hold the current values, while FLGEST, CODMOE and PRECOV hold the new
    // ones.
    dbgGrade->SetSelected({Coluna("REPLIC", 7, QStringLiteral("Replicar")), Coluna("REFPRO", 15, QStringLiteral("Referência")),
                           Coluna("REFBAS", 15, QStringLiteral("Referência Básica")),
                           Coluna("DESPRE", 20, QStringLiteral("Tabela de Preços")), Coluna("FLAG", 5, QStringLiteral("Ativo"), atual),
                           Coluna("MOEDA", 10, QStringLiteral("Moeda"), atual), Coluna("PRECO", 12, QStringLiteral("Preço"), atual),
                           Coluna("FLGEST", 5, QStringLiteral("Ativo"), novo), Coluna("CODMOE", 10, QStringLiteral("Moeda"), novo),
                           Coluna("PRECOV", 12, QStringLiteral("Preço"), novo), Coluna("ACASUG", 6, QStringLiteral("Acatar"), psi),
                           Coluna("PRESUG", 12, QStringLiteral("Preço"), psi), Coluna("DESMAT", 30, QStringLiteral("Descrição")),
                           Coluna("ESPMAT", 30, QStringLiteral("Especificação")), Coluna("ITEDIV", 10, QStringLiteral("Divisão")),
                           Coluna("ITESUB", 10, QStringLiteral("Subdivisão")), Coluna("ULTREA", 18, QStringLiteral("Reajustado"))});
    // Keeps the first two columns, the replicate mark and the reference, in place while the others
    // scroll sideways.
    dbgGrade->SetColunasFixas(2);
    // These fields hold T or F and are shown as check marks; the current FLAG is not among them,
    // as it is read-only.
    for (const char* c : {"REPLIC", "FLGEST", "ACASUG"})
        dbgGrade->DefineColunaMarca(QString::fromLatin1(c));
    TZEditorColuna preco;
    preco.tipo = TZEditorColuna::ecNumero;
    // The same four decimals are set for the price fields in ConfiguraCampos and for the
    // multiplier.
    preco.decimais = 4;
    dbgGrade->DefineEditorColuna(QStringLiteral("PRECOV"), preco);
    // The dataset is bound once, before any search; later searches reopen the same object, so the
    // binding stays valid.
    dbgGrade->SetDataSet(m_dm->qrDin_Grade);
    meio->addWidget(dbgGrade, 1);
    lbDetalhe = Nomeia(new QListWidget(painel), "lbDetalhe");
    lbDetalhe->setFixedWidth(220);
    lbDetalhe->setVisible(false);
    meio->addWidget(lbDetalhe);
    l->addLayout(meio, 1);
    // The currencies offered for the new currency.
    DBComboMoe = Nomeia(new QComboBox(painel), "DBComboMoe");
    // This combo is never shown. FormShow fills it from the currency domain and copies its texts
    // and codes into the editor of the CODMOE column.
    DBComboMoe->setVisible(false);
    CriaRodape(painel);
}

void TfrmReajManual::CriaRodape(QWidget* painel)
{
    // The footer is added to the layout made by CriaGrade, so that layout must already be on the
    // panel when this runs.
    auto* l = qobject_cast<QVBoxLayout*>(painel->layout());
    auto* rodape = new QHBoxLayout;
    auto* gr = Nomeia(new QGroupBox(QStringLiteral("Reajuste Automático"), painel), "gbReajuste");
    auto* lr = new QHBoxLayout(gr);
    lr->addWidget(new QLabel(QStringLiteral("Multiplicador"), gr));
    se_Mult = Nomeia(new QDoubleSpinBox(gr), "se_Mult");
    se_Mult->setDecimals(4);
    // Zero is accepted and would turn every new price that is not null into 0. The starting value
    // of 1 leaves the prices as they are.
    se_Mult->setRange(0, 9999);
    se_Mult->setSingleStep(1);
    se_Mult->setValue(1);
    lr->addWidget(se_Mult);
    bt_Mult = Nomeia(new QPushButton(QStringLiteral("C&alcular"), gr), "bt_Mult");
    lr->addWidget(bt_Mult);
    rodape->addWidget(gr);
    rodape->addStretch();
    SpeCancela = Nomeia(new QPushButton(QStringLiteral("&Cancelar"), painel), "SpeCancela");
    SpeGrava = Nomeia(new QPushButton(QStringLiteral("P&rogramar"), painel), "SpeGrava");
    for (QPushButton* b : {bt_Mult, SpeCancela, SpeGrava})
        b->setAutoDefault(false);
    rodape->addWidget(SpeCancela);
    rodape->addWidget(SpeGrava);
    l->addLayout(rodape);
}

void TfrmReajManual::CriaBarraDireita(QWidget* painel)
{
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [painel, l](const char* nome, const QString& dica) {
        auto* b = Nomeia(new QToolButton(painel), nome);
        b->setToolTip(dica);
        b->setText(dica.left(1));
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(b);
        return b;
    };
    btZoom = botao("btZoom", QStringLiteral("Ativa exibição detalhada"));
    btInverte = botao("btInverte", QStringLiteral("Inverte a seleção atual"));
    btMarcaTodos = botao("btMarcaTodos", QStringLiteral("Marca todos os registros"));
    btDesmarca = botao("btDesmarca", QStringLiteral("Desmarca todos os registros"));
    bt_Acatar = botao("bt_Acatar", QStringLiteral("Acatar preço sugerido"));
    btReplicar = botao("btReplicar", QStringLiteral("Replicar"));
    l->addStretch();

    // Connects each menu text to its function. The connection keeps its own copy of the function,
    // so the list of entries may vanish when the call ends.
    const auto menu = [this](const char* nome, std::initializer_list<std::pair<QString, std::function<void()>>> itens) {
        auto* m = Nomeia(new QMenu(this), nome);
        for (const auto& [texto, acao] : itens)
            connect(m->addAction(texto), &QAction::triggered, this, acao);
        return m;
    };
    const QString flg = QStringLiteral("FLGEST"), aca = QStringLiteral("ACASUG"), rep = QStringLiteral("REPLIC");
    // The field names are captured by value because the entries run long after this function has
    // returned and its local strings are gone.
    pmMarca = menu("pmMarca", {{QStringLiteral("Marcar todos na coluna 'Ativo'"), [=, this] { Marca(flg, TAcaoMarca::Marca); }},
                               {QStringLiteral("Marcar todos na coluna 'Acatar'"), [=, this] { Marca(aca, TAcaoMarca::Marca); }},
                               {QStringLiteral("Marcar todos na coluna \"Replicar\""), [=, this] { Marca(rep, TAcaoMarca::Marca); }}});
    pmDesmarca = menu("pmDesmarca",
                      {{QStringLiteral("Desmarcar todos na coluna 'Ativo'"), [=, this] { Marca(flg, TAcaoMarca::Desmarca); }},
                       {QStringLiteral("Desmarcar todos na coluna 'Acatar'"), [=, this] { Marca(aca, TAcaoMarca::Desmarca); }},
                       {QStringLiteral("Desmarcar todos na coluna \"Replicar\""), [=, this] { Marca(rep, TAcaoMarca::Desmarca); }}});
    pmInverte = menu("pmInverte", {{QStringLiteral("Inverter coluna 'Ativo'"), [=, this] { Marca(flg, TAcaoMarca::Inverte); }},
                                   {QStringLiteral("Inverter coluna 'Acatar'"), [=, this] { Marca(aca, TAcaoMarca::Inverte); }},
                                   {QStringLiteral("Inverter coluna \"Replicar\""), [=, this] { Marca(rep, TAcaoMarca::Inverte); }}});
    pmReplicar = menu("pmReplicar", {{QStringLiteral("Replicar preço para todos"), [this] { ReplicaPreco(false); }},
                                     {QStringLiteral("Replicar preço somente para marcados"), [this] { ReplicaPreco(true); }}});
    // This button opens its menu by itself, so it needs no click handler; the menus for marking,
    // unmarking and inverting are popped up at the mouse position in LigaEventos.
    btReplicar->setMenu(pmReplicar);
    btReplicar->setPopupMode(QToolButton::InstantPopup);
}

void TfrmReajManual::LigaEventos()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { PesquisarClick(); });
    connect(bt_Mult, &QPushButton::clicked, this, [this] { CalcularClick(); });
    connect(SpeGrava, &QPushButton::clicked, this, [this] { SpeGravaClick(); });
    connect(SpeCancela, &QPushButton::clicked, this, [this] { SpeCancelaClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(bt_Acatar, &QToolButton::clicked, this, [this] { AcatarClick(); });
    // Each button is paired with the address of its menu member, and the menu is read through it
    // at the moment of the click.
    for (auto [b, m] : {std::pair{btInverte, &pmInverte}, std::pair{btMarcaTodos, &pmMarca}, std::pair{btDesmarca, &pmDesmarca}})
        connect(b, &QToolButton::clicked, this, [m = m] { (*m)->popup(QCursor::pos()); });
    connect(CheckBoxRef, &QCheckBox::toggled, this, [this] { CodigoAlterado(); });
    connect(CheckBoxTabela, &QCheckBox::toggled, Cmbtabela, &QWidget::setEnabled);
    connect(CheckBoxMarca, &QCheckBox::toggled, this, [this](bool b) {
        for (QWidget* w : std::initializer_list<QWidget*>{edMarcaFil, ComboDlgMarca, btMarca})
            w->setEnabled(b);
    });
    connect(CheckBoxFornec, &QCheckBox::toggled, this, [this](bool b) {
        for (QWidget* w : std::initializer_list<QWidget*>{ComboFilFornec, ComboDlgFornec, btFornec})
            w->setEnabled(b);
    });
    connect(CheckBoxDepto, &QCheckBox::toggled, ComboDepto, &QWidget::setEnabled);
    for (int i = 0; i < 4; ++i)
        connect(CheckBoxClasse[i], &QCheckBox::toggled, ComboClasse[i], &QWidget::setEnabled);
    connect(cb_Valor, &QCheckBox::toggled, this, [this](bool b) {
        ed_ValIni->setEnabled(b);
        ed_ValFim->setEnabled(b);
    });
    connect(btMarca, &QToolButton::clicked, this, [this] { BuscaProdutor(QString(), QString()); });
    connect(btFornec, &QToolButton::clicked, this, [this] { BuscaFornecedor(QString(), QString()); });
    // These fields are checked when the focus leaves them; eventFilter chooses the check by
    // comparing the object.
    for (QLineEdit* e : {ed_ValIni, ed_ValFim, ComboDlgMarca, ComboDlgFornec})
        e->installEventFilter(this);
    dbgGrade->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaCelula(campo, a); };
    connect(m_dm->qrDin_Grade, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhe(); });
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    // The shortcut works only while the focus is inside this window, so another window under the
    // same main window can use the same key.
    f4->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f4, &QShortcut::activated, this, [this] {
        // The key follows the state of the button: while the search button is disabled, F4 does
        // nothing. F12 is tied to the programme button in the same way.
        if (btPesquisar->isEnabled())
            PesquisarClick();
    });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, [this] {
        if (SpeGrava->isEnabled())
            SpeGravaClick();
    });
    // Sends the signal without changing the boxes. They start unticked, so setChecked(false) would
    // emit nothing, and the fields that depend on them would stay enabled until the first click.
    for (QCheckBox* c : {CheckBoxTabela, CheckBoxMarca, CheckBoxFornec, CheckBoxDepto, cb_Valor})
        emit c->toggled(false);
    for (QCheckBox* c : CheckBoxClasse)
        emit c->toggled(false);
}

// ---------------------------------------------------------------------------------------
// Showing

void TfrmReajManual::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can be shown more than once, for example after being hidden. The lists are filled
    // only the first time, otherwise the choices already made would be lost. The flag is set
    // before the call so that a nested show event cannot start it again.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TfrmReajManual::FormShow()
{
    // The combos start with no choice, so that a search does not silently use the first branch.
    for (QComboBox* c : {edMarcaFil, ComboFilFornec}) {
        PreencheComboDominio(c, DominioFiliais);
        c->setCurrentIndex(-1);
    }
    PreencheComboDominio(ComboDepto, DominioDepartamentos);
    ComboDepto->setCurrentIndex(-1);
    for (int i = 0; i < 4; ++i) {
        // The domain index counts from 0, while NomeClasse and TamanhoClasse count from 1: the
        // first combo uses domain 0 and class 1.
        PreencheComboDominio(ComboClasse[i], i);
        ComboClasse[i]->setCurrentIndex(-1);
        CheckBoxClasse[i]->setText(m_dm->NomeClasse(i + 1));
        // A class whose size is zero cannot be ticked, and Filtro also ignores a disabled box.
        CheckBoxClasse[i]->setEnabled(m_dm->TamanhoClasse(i + 1) > 0);
    }
    PreencheComboDominio(DBComboMoe, DominioMoedas);
    // Texts and codes are parallel lists: the entry at position n of itens is what the user sees,
    // and the one at position n of valores is its code.
    TZEditorColuna moeda;
    moeda.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < DBComboMoe->count(); ++i) {
        moeda.itens << DBComboMoe->itemText(i);
        moeda.valores << DBComboMoe->itemData(i).toString();
    }
    dbgGrade->DefineEditorColuna(QStringLiteral("CODMOE"), moeda);
    TZQuery* t = m_dm->Tabpre;
    // Closing first makes the price lists be read again instead of reusing an earlier result.
    t->Close();
    t->Open();
    Cmbtabela->clear();
    // Each entry carries a two-part key, branch first and list code second; Filtro reads the parts
    // back by position, so the order must not change.
    for (t->First(); !t->Eof(); t->Next())
        Cmbtabela->addItem(t->FieldByName(QStringLiteral("DESPRE")).AsString(),
                           QStringList{t->FieldByName(QStringLiteral("CODFIL")).AsString(), t->FieldByName(QStringLiteral("CODPRE")).AsString()});
    // Adding to an empty combo selects its first entry, so the selection is removed here to make
    // the user choose a list.
    Cmbtabela->setCurrentIndex(-1);
    CheckBoxRef->setFocus();
}

void TfrmReajManual::CodigoAlterado()
{
    // Searching by reference hides the name, specification and grade groups. Their text is kept
    // and still copied by Filtro, together with the porCodigo flag that tells the two kinds of
    // search apart.
    const bool codigo = CheckBoxRef->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{gbNome, gbEspecificacao, gbGrade})
        w->setVisible(!codigo);
}

// The searching state: filters open, grid and actions off.
void TfrmReajManual::EstadoPesquisa()
{
    // This does not open the filters: after an edit the caller must also call HabilitaPainel with
    // 1, as SpeGravaClick and SpeCancelaClick do.
    dbgGrade->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{bt_Mult, se_Mult, SpeCancela, SpeGrava, btZoom, btInverte, btMarcaTodos,
                                                      btDesmarca, bt_Acatar, btReplicar})
        w->setEnabled(false);
}

// The editing state: filters locked, grid and actions on.
void TfrmReajManual::EstadoEdicao()
{
    // The 0 locks the panel, and the matching call with 1 comes when the edit is stored or
    // cancelled.
    HabilitaPainel(pnFiltros, 0);
    dbgGrade->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{bt_Mult, se_Mult, SpeCancela, SpeGrava, btZoom, btInverte, btMarcaTodos,
                                                      btDesmarca, bt_Acatar, btReplicar})
        w->setEnabled(true);
}

// ---------------------------------------------------------------------------------------
// Filters

bool TfrmReajManual::eventFilter(QObject* o, QEvent* e)
{
    // The check runs on the way, and the event is still passed on, so the field does its own work
    // on losing the focus.
    if (e->type() == QEvent::FocusOut) {
        if (o == ed_ValIni || o == ed_ValFim)
            LimiteSaida(static_cast<QLineEdit*>(o));
        else if (o == ComboDlgMarca)
            ProdutorSaida();
        else if (o == ComboDlgFornec)
            FornecedorSaida();
    }
    return QWidget::eventFilter(o, e);
}

// Tidies a price limit on leaving its field. A blank is allowed and left alone, text that is no
// number is cleared after a message, and a valid value is rewritten with two decimals and a comma,
// so "7" becomes "7,00".
void TfrmReajManual::LimiteSaida(QLineEdit* e)
{
    const QString texto = e->text().trimmed();
    if (texto.isEmpty())
        return;
    Currency valor;
    if (!Currency::Converte(texto, valor)) {
        MostraMensagem(QStringLiteral("Valor  Inválido"), QStringLiteral("Erro"), 0);
        e->clear();
        return;
    }
    e->setText(valor.ParaTextoFixo(2, QLatin1Char(',')));
}

void TfrmReajManual::ProdutorSaida()
{
    const QString codigo = ComboDlgMarca->text();
    if (codigo.trimmed().isEmpty())
        return;
    // The code is padded on the left with blanks to six characters, so "123" is looked up as three
    // blanks followed by 123. A blank field was already left alone above, so no search opens when
    // the user just passes through.
    ComboDlgMarca->setText(PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    BuscaProdutor(CodigoCombo(edMarcaFil), ComboDlgMarca->text());
}

void TfrmReajManual::FornecedorSaida()
{
    const QString codigo = ComboDlgFornec->text();
    if (codigo.trimmed().isEmpty())
        return;
    ComboDlgFornec->setText(PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    BuscaFornecedor(CodigoCombo(ComboFilFornec), ComboDlgFornec->text());
}

// Looks up a producer and fills in branch, code and name. Leaving the code field passes what was
// typed; the "..." button passes empty strings. When nothing is found or chosen, the fields keep
// what they had.
void TfrmReajManual::BuscaProdutor(const QString& filial, const QString& codigo)
{
    // Working copies, because LocalizaProdutor hands its result back through the same two
    // variables.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaProdutor(fil, cod))
        return;
    // When the branch is not in the list, findData gives -1 and the combo ends with no choice.
    edMarcaFil->setCurrentIndex(edMarcaFil->findData(fil));
    QSignalBlocker bloqueio(ComboDlgMarca);
    ComboDlgMarca->setText(cod);
    TZQuery* q = m_dm->Marca;
    q->Close();
    q->ParamByName(QStringLiteral("FILMAR")).SetAsString(fil);
    q->ParamByName(QStringLiteral("CODMAR")).SetAsString(cod);
    q->Open();
    // No matching record clears the name, so the label cannot keep showing the previous producer.
    // The query is closed at once, as only the name is needed.
    lbNomeMarca->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString());
    q->Close();
}

// Works like BuscaProdutor, but with the supplier's search, query, parameters and widgets.
void TfrmReajManual::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    ComboFilFornec->setCurrentIndex(ComboFilFornec->findData(fil));
    ComboDlgFornec->setText(cod);
    TZQuery* q = m_dm->Fornecedor;
    q->Close();
    q->ParamByName(QStringLiteral("FILFOR")).SetAsString(fil);
    q->ParamByName(QStringLiteral("CODFOR")).SetAsString(cod);
    q->Open();
    lbNomeFornec->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("NOMCLI")).AsString());
    q->Close();
}

// Takes a snapshot of the filter widgets without judging it; ConfereFiltroReajuste does that in
// PesquisarClick.
TFiltroReajManual TfrmReajManual::Filtro() const
{
    TFiltroReajManual f;
    f.porCodigo = CheckBoxRef->isChecked();
    f.referencia = edReferencia->text();
    f.porTabela = CheckBoxTabela->isChecked();
    // With "Tabela" ticked but no list chosen, porTabela stays true and the key keeps its
    // defaults, so the condition is passed on as incomplete rather than dropped.
    if (f.porTabela && Cmbtabela->currentIndex() >= 0) {
        const QStringList chave = Cmbtabela->currentData().toStringList();
        f.filPre = chave.value(0);
        f.codPre = chave.value(1).toLongLong();
    }
    f.inicia = edGradeInicia->text();
    f.contem = edGradeCom->text();
    f.divisao = Eddivisao->text();
    f.subdivisao = Edsubdivisao->text();
    f.produtor = CheckBoxMarca->isChecked();
    if (f.produtor) {
        f.filMar = CodigoCombo(edMarcaFil);
        f.codMar = ComboDlgMarca->text();
    }
    f.fornecedor = CheckBoxFornec->isChecked();
    if (f.fornecedor) {
        f.filFor = CodigoCombo(ComboFilFornec);
        f.codFor = ComboDlgFornec->text();
    }
    f.especificacao = edEspecificacao->text();
    // Unlike the price list, a ticked department without a choice counts as no condition at all.
    // The classes below follow the same rule and must also have an enabled box.
    f.departamento = CheckBoxDepto->isChecked() && ComboDepto->currentIndex() >= 0;
    // Read even when the condition is off; with no choice the result is 0, so the flag and not the
    // code tells whether the filter applies.
    f.codDepartamento = CodigoCombo(ComboDepto).toLongLong();
    for (int i = 0; i < 4; ++i) {
        f.classe[i] = CheckBoxClasse[i]->isEnabled() && CheckBoxClasse[i]->isChecked() && ComboClasse[i]->currentIndex() >= 0;
        f.codClasse[i] = CodigoCombo(ComboClasse[i]).toLongLong();
    }
    f.marcaInicia = edmarcaini->text();
    f.marcaContem = edmarcacon->text();
    f.porValor = cb_Valor->isChecked();
    f.valorDe = ed_ValIni->text();
    f.valorAte = ed_ValFim->text();
    f.ordem = DBComboOrd->currentIndex() == 1 ? 1 : 0;
    return f;
}

// ---------------------------------------------------------------------------------------
// Search

void TfrmReajManual::PesquisarClick()
{
    // The test is repeated here because the method can be called without going through the button.
    if (!btPesquisar->isEnabled())
        return;
    const TFiltroReajManual f = Filtro();
    const TChecagemReajuste checagem = ConfereFiltroReajuste(f);
    if (checagem != TChecagemReajuste::Ok) {
        MostraMensagem(MensagemChecagemReajuste(checagem), Aviso, 1);
        if (checagem == TChecagemReajuste::SemCondicao)
            CheckBoxRef->setFocus();
        return;
    }
    // Any answer other than yes leaves before the dataset is touched, with the filters as they
    // were.
    if (PesquisaReajusteDemorada(f)
        && MostraMensagem(QStringLiteral("Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"), windowTitle(), 3) != idYes)
        return;
    TZQuery* q = m_dm->qrDin_Grade;
    m_dm->Pesquisa(f);
    // An empty result is closed and the window stays in the searching state, so the user can
    // correct the filters straight away.
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(QStringLiteral("Nenhum item de grade satisfaz a condição"), Aviso, 1);
        return;
    }
    // Runs after the search because it needs the fields of the result, and before the grid is
    // enabled so that the check on "Acatar" is in place by the first click.
    ConfiguraCampos();
    EstadoEdicao();
    AtualizaDetalhe();
    dbgGrade->setFocus();
}

void TfrmReajManual::ConfiguraCampos()
{
    TZQuery* q = m_dm->qrDin_Grade;
    for (const char* c : {"PRECOV", "PRESUG", "PRECO"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(c)), 12, 4, false, 0);
    // Set again after each search. The handler captures this window, which is why the destructor
    // removes it.
    q->FieldByName(QStringLiteral("ACASUG")).OnChange = [this](TZField&) { AcatarAlterado(); };
}

// Ticking "Acatar" on a row whose product takes no psychological price or has no suggestion
// is refused.
void TfrmReajManual::AcatarAlterado()
{
    TZQuery* q = m_dm->qrDin_Grade;
    TZField& acatar = q->FieldByName(QStringLiteral("ACASUG"));
    // Only a change to T is checked. The flag makes the handler skip the change that it causes
    // itself further down.
    if (m_conferindoAcatar || acatar.AsString() != QLatin1String("T"))
        return;
    QString mensagem;
    if (q->FieldByName(QStringLiteral("PREPSI")).AsString() != QLatin1String("T"))
        mensagem = QStringLiteral("O produto selecionado não aceita preço psicológico.");
    else if (Vazio(q->FieldByName(QStringLiteral("PRESUG"))))
        mensagem = QStringLiteral("Não existe preço sugerido para o item selecionado.");
    if (mensagem.isEmpty())
        return;
    MostraMensagem(mensagem, Aviso, 2);
    // Writing F fires the field's change handler again, so the flag is raised just around that
    // write.
    m_conferindoAcatar = true;
    acatar.SetAsString(QStringLiteral("F"));
    m_conferindoAcatar = false;
}

// ---------------------------------------------------------------------------------------
// Row actions

void TfrmReajManual::ParaCadaLinha(const std::function<void(TZQuery&)>& passo)
{
    // Runs passo on each row and then returns to the row where the user was. It does nothing on a
    // closed dataset. The step must finish its own edit with Post and must not move the cursor;
    // returning early skips only that row.
    TZQuery* q = m_dm->qrDin_Grade;
    if (!q->Active())
        return;
    // Settles a cell still being edited before the cursor moves, so that the steps see its value.
    q->CheckBrowseMode();
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    // The destructor does the restoring, so the cursor goes back and the controls are enabled
    // again even when a step throws.
    struct Volta {
        TZQuery* q;
        TZBookmark marca;
        ~Volta()
        {
            q->GotoBookmark(marca);
            q->EnableControls();
        }
    } volta{q, marca};
    for (q->First(); !q->Eof(); q->Next())
        passo(*q);
}

void TfrmReajManual::Marca(const QString& campo, TAcaoMarca acao)
{
    const bool acatar = campo == QLatin1String("ACASUG");
    ParaCadaLinha([&](TZQuery& q) {
        TZField& f = q.FieldByName(campo);
        // The same condition that AcatarAlterado demands, tested beforehand here so that marking
        // all rows skips the unfit ones silently instead of showing a message for each.
        const bool aceita = q.FieldByName(QStringLiteral("PREPSI")).AsString() == QLatin1String("T")
                            && !Vazio(q.FieldByName(QStringLiteral("PRESUG")));
        QString valor;
        switch (acao) {
        case TAcaoMarca::Marca:
            if (acatar && !aceita)
                return;
            valor = QStringLiteral("T");
            break;
        case TAcaoMarca::Desmarca: valor = QStringLiteral("F"); break;
        case TAcaoMarca::Inverte:
            // Anything other than T, including null, counts as unmarked. Removing a mark needs no
            // test; setting one on ACASUG needs a product that takes a psychological price and has
            // a suggestion.
            if (f.AsString() == QLatin1String("T"))
                valor = QStringLiteral("F");
            else if (!acatar || aceita)
                valor = QStringLiteral("T");
            else
                return;
            break;
        }
        q.Edit();
        f.SetAsString(valor);
        q.Post();
    });
}

void TfrmReajManual::ReplicaPreco(bool somenteMarcados)
{
    TZQuery* q = m_dm->qrDin_Grade;
    if (!q->Active() || q->IsEmpty())
        return;
    q->CheckBrowseMode();
    // The price is taken from the current row before the loop starts, because the loop moves the
    // cursor. A null price is copied as null.
    const QVariant preco = q->FieldByName(QStringLiteral("PRECOV")).Value();
    ParaCadaLinha([&](TZQuery& r) {
        // The source row gets no special treatment: it is either skipped or given its own price
        // again.
        if (somenteMarcados && r.FieldByName(QStringLiteral("REPLIC")).AsString() != QLatin1String("T"))
            return;
        r.Edit();
        r.FieldByName(QStringLiteral("PRECOV")).SetValue(preco);
        r.Post();
    });
}

void TfrmReajManual::CalcularClick()
{
    if (!bt_Mult->isEnabled())
        return;
    Currency multiplicador;
    // The value goes through text with four decimals, so the binary error of the double does not
    // reach the currency value: 1.1 becomes "1.1000".
    Currency::Converte(QString::number(se_Mult->value(), 'f', 4), multiplicador);
    // Each click multiplies the new price already in the row, so repeated clicks add up: 10 with a
    // multiplier of 1.1 becomes 11, then 12.1. The current price PRECO is not touched.
    ParaCadaLinha([&](TZQuery& q) {
        q.Edit();
        TZField& preco = q.FieldByName(QStringLiteral("PRECOV"));
        // Not rounded: the plain product, as far as the column holds it.
        if (!preco.IsNull())
            preco.SetAsCurrency(preco.AsCurrency() * multiplicador);
        // The suggestion is worked out from the price just calculated, so it must come after the
        // multiplication. Rows without a new price, or whose product takes no psychological price,
        // keep the PRESUG they had.
        if (q.FieldByName(QStringLiteral("PREPSI")).AsString() == QLatin1String("T") && !preco.IsNull())
            q.FieldByName(QStringLiteral("PRESUG")).SetValue(m_dm->PrecoPsicologico(preco.AsCurrency().ParaVariant()));
        q.Post();
    });
}

void TfrmReajManual::AcatarClick()
{
    if (!bt_Acatar->isEnabled())
        return;
    // Counts the rows whose suggestion was really taken, not the ticked ones, so the message also
    // appears when every ticked row was unfit.
    int acatados = 0;
    ParaCadaLinha([&](TZQuery& q) {
        if (q.FieldByName(QStringLiteral("ACASUG")).AsString() != QLatin1String("T"))
            return;
        q.Edit();
        TZField& sugestao = q.FieldByName(QStringLiteral("PRESUG"));
        if (q.FieldByName(QStringLiteral("PREPSI")).AsString() == QLatin1String("T") && !Vazio(sugestao)) {
            // The suggestion is copied before it is cleared. Once cleared, the row cannot be
            // ticked again until CalcularClick produces a new suggestion.
            q.FieldByName(QStringLiteral("PRECOV")).SetValue(sugestao.Value());
            sugestao.Clear();
            ++acatados;
        }
        // The tick is removed even when there was nothing to take, so no ticked row is left after
        // the loop.
        q.FieldByName(QStringLiteral("ACASUG")).SetAsString(QStringLiteral("F"));
        q.Post();
    });
    if (acatados == 0)
        MostraMensagem(QStringLiteral("Não existem itens com preços sugeridos selecionados."), Aviso, 2);
}

// ---------------------------------------------------------------------------------------
// Programming, abandoning, closing

bool TfrmReajManual::SpeGravaClick()
{
    // Returns true only after the programming went through; closeEvent relies on that to decide
    // whether the window may close.
    if (!SpeGrava->isEnabled())
        return false;
    TZQuery* q = m_dm->qrDin_Grade;
    try {
        // The last cell may still be in edit, so it is settled before the module reads the rows.
        // It stands inside the try so that a failure there is also shown and keeps the window in
        // editing.
        q->CheckBrowseMode();
        // Brings the detail columns back to the grid while the dataset is still open, since their
        // visibility is set on its fields.
        MostraDetalhe(false);
        m_dm->Programa(FilialUsuario, CodigoUsuario);
    } catch (const Exception& e) {
        // Rolled back: the edits stay in the grid for another try.
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    }
    // Reached only on success: the rows are dropped and the window goes back to searching, with
    // the filters as they were for the last search.
    q->Close();
    EstadoPesquisa();
    HabilitaPainel(pnFiltros, 1);
    // Set again after the panel is unlocked, so that the list combo is open only while "Tabela" is
    // ticked.
    Cmbtabela->setEnabled(CheckBoxTabela->isChecked());
    lbDetalhe->clear();
    return true;
}

void TfrmReajManual::SpeCancelaClick()
{
    if (!SpeCancela->isEnabled())
        return;
    // The question appears only when there is something to lose, and any answer other than yes
    // keeps the edit as it was.
    if (m_dm->TemAlteracoes()
        && MostraMensagem(QStringLiteral("Dados alterados. Deseja abandonar alterações?"), QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    MostraDetalhe(false);
    m_dm->AbandonaAlteracoes();
    EstadoPesquisa();
    HabilitaPainel(pnFiltros, 1);
    Cmbtabela->setEnabled(CheckBoxTabela->isChecked());
    lbDetalhe->clear();
    // Puts the focus on a field that is visible: the name group is hidden when searching by
    // reference, and the specification is on the second tab.
    if (CheckBoxRef->isChecked())
        edReferencia->setFocus();
    else if (pcFiltros->currentIndex() == 1)
        edEspecificacao->setFocus();
    else
        edGradeInicia->setFocus();
}

void TfrmReajManual::closeEvent(QCloseEvent* e)
{
    // Yes stores the rows and closes only if that worked, no abandons them, and cancel keeps the
    // window open. When the close is refused, the connection and the edits stay in place.
    if (m_dm->TemAlteracoes()) {
        const int r = MostraMensagem(QStringLiteral("Dados alterados. Salvar alterações antes de fechar ?"), Aviso, 4);
        if (r == idCancel || (r == idYes && !SpeGravaClick())) {
            e->ignore();
            return;
        }
        if (r == idNo)
            m_dm->AbandonaAlteracoes();
    }
    // Ends the connection made in Prepara. It must come after the storing and abandoning above, as
    // no path returns to the window from here.
    m_dm->DesconectaBanco();
    e->accept();
}

void TfrmReajManual::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Esc works in two steps: while editing it cancels the edit, and only from the searching state
    // does it close the window.
    case Qt::Key_Escape:
        if (SpeCancela->isEnabled())
            SpeCancelaClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = focusWidget();
        // Outside the grid, Enter moves to the next field as Tab would; inside the grid it is left
        // to the default handling.
        if (!foco || !dbgGrade->isAncestorOf(foco)) {
            focusNextChild();
            return;
        }
        break;
    }
    default: break;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------
// Display

void TfrmReajManual::PintaCelula(const QString& campo, TZAparenciaCelula& a) const
{
    // Reads the record on which the dataset stands, so it must be called with the cursor on the
    // row being painted.
    TZQuery* q = m_dm->qrDin_Grade;
    const auto texto = [q](const char* c) { return q->FieldByName(QString::fromLatin1(c)).DisplayText(); };
    // Current and new values are handed over in pairs: FLAG with FLGEST, CODMOEDA with CODMOE,
    // PRECO with PRECOV. The currency pair uses the code CODMOEDA, not the MOEDA shown in the
    // grid. PRECO and PRECOV get the same number format in ConfiguraCampos, so their texts can be
    // compared.
    if (LinhaReajusteAlterada(texto("ACASUG"), texto("FLAG"), texto("FLGEST"), texto("CODMOEDA"), texto("CODMOE"), texto("PRECO"),
                              texto("PRECOV"))) {
        // The colour of a changed row goes over all its columns and comes before the grey of the
        // read-only ones, which is used only on unchanged rows.
        a.fundo = QColor(0, 0, 128);
        a.texto = QColor(Qt::white);
    } else if (!kEditaveis.contains(campo.toUpper())) {
        a.fundo = palette().color(QPalette::Button);
    }
}

void TfrmReajManual::ZoomClick()
{
    if (btZoom->isEnabled())
        MostraDetalhe(!m_detalhe);
}

void TfrmReajManual::MostraDetalhe(bool mostra)
{
    // Nothing happens when the state is already the wanted one, so storing and cancelling can ask
    // for the list to be hidden without testing first.
    if (m_detalhe == mostra)
        return;
    m_detalhe = mostra;
    btZoom->setToolTip(mostra ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    lbDetalhe->setVisible(mostra);
    TZQuery* q = m_dm->qrDin_Grade;
    // The fields are hidden in the grid while the list shows them, and the reverse. FindField
    // skips those that do not exist, as may happen without an open result.
    for (const QString& c : kDetalhe)
        if (TZField* f = q->FindField(c))
            f->Visible = !mostra;
    // The grid has to be told to rebuild its columns after the visibility of the fields has
    // changed.
    dbgGrade->AtualizaColunas();
    AtualizaDetalhe();
}

void TfrmReajManual::AtualizaDetalhe()
{
    // Called on each cursor move, so it leaves at once while the list is hidden. MostraDetalhe
    // calls it when the list opens, which brings it up to date with the current row.
    if (!m_detalhe)
        return;
    lbDetalhe->clear();
    TZQuery* q = m_dm->qrDin_Grade;
    // The list was cleared just before, so a closed or empty result leaves it blank instead of
    // showing the previous row.
    if (!q->Active() || q->IsEmpty())
        return;
    for (const QString& c : kDetalhe)
        lbDetalhe->addItem(q->FieldByName(c).AsString());
}
