/*
 * Builds the contract maintenance window of one customer and drives it over the four cached lists
 * of the data module. CarregaCliente opens the lists, PreparaContrato fills the defaults of a
 * contract, and the Define... methods turn a typed code or a search result into consistent
 * columns. Items, coverages and change log are filtered by m_filtroFil and m_filtroSeq, which must
 * be set before the lists are refiltered. m_escrevendo is held while code writes fields or moves
 * the cursor, so that change and scroll handlers do not run again. Edits stay in the caches until
 * Grava validates the contracts and hands them to the data module.
 */
#include "ZvfManCo.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVFBUEQP.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarObject.h"
#include "ZvdManCo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The registration object is built during static initialisation and receives the window's name
// with a factory. The window itself comes into being when that lambda is called with a parent.
static TRegistraJanela s_registro("frmManContratos", [](QWidget* pai) -> QWidget* { return new TfrmManContratos(pai); });

namespace {
const QString Erro = QStringLiteral("Erro");
const QString Atencao = QStringLiteral("Atenção");
const QString Aviso = QStringLiteral("Aviso");

QString S(TZQuery& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }
// Several fields have OnChange handlers that open searches or show messages unless m_escrevendo is
// set. Code that writes such fields through here therefore holds a TMarca first.
void Poe(TZQuery& q, const char* campo, const QVariant& v) { q.FieldByName(QString::fromLatin1(campo)).SetValue(v); }

// Writes into fields that the user may not change, keeping them read-only.
struct TEscritaLivre {
    // Keeps a reference to the dataset, so the dataset must outlive the guard. The previous
    // read-only states are stored in the order of campos, one entry per name.
    TEscritaLivre(TZQuery& q, const QStringList& campos) : m_q(q), m_campos(campos)
    {
        for (const QString& c : m_campos)
            if (TZField* f = q.FindField(c)) {
                // A name the dataset does not have still gets a false entry in the other branch.
                // Without it the later states would be restored to the wrong fields, because the
                // destructor pairs names and states by index.
                m_antes << f->ReadOnly;
                f->ReadOnly = false;
            } else
                m_antes << false;
    }
    // Runs on every way out of the scope, exceptions included. It puts back the states found at
    // construction, so a read-only change made to the same fields while the guard lives is
    // overwritten here.
    ~TEscritaLivre()
    {
        for (int i = 0; i < m_campos.size(); ++i)
            if (TZField* f = m_q.FindField(m_campos[i]))
                f->ReadOnly = m_antes[i];
    }
    TZQuery& m_q;
    QStringList m_campos;
    QList<bool> m_antes;
};

// Sets a flag while alive, putting the previous value back.
struct TMarca {
    // Remembers the previous value instead of assuming false, which makes nesting work. When a
    // cell button sets the mark and then calls DefineServicoItem, the inner mark restores true and
    // the outer one restores false at the end.
    explicit TMarca(bool& b) : m_b(b), m_antes(b) { b = true; }
    ~TMarca() { m_b = m_antes; }
    bool& m_b;
    bool m_antes;
};
} // namespace

// With TipoBancoSessao 0 the answer is true without touching the database. Otherwise TIPSOFT must
// be "T" in the first row of ZV_CFG; an empty table or a failed read counts as false, which locks
// the item and coverage grids.
bool TfrmManContratos::EquipamentosVisiveis()
{
    if (TipoBancoSessao == 0)
        return true;
    try {
        TZQuery q(ConexaoPadrao());
        q.SQL().Add(QStringLiteral("SELECT TIPSOFT FROM ZV_CFG"));
        q.Open();
        return !q.IsEmpty() && q.FieldByName(QStringLiteral("TIPSOFT")).AsString() == QLatin1String("T");
    } catch (const Exception&) {
        return false;
    }
}

// Uses the data module passed in, or asks CriaDmManContratos for one. The window does not delete
// that module, it only closes its lists, whereas m_linhas is owned here and deleted in the
// destructor.
TfrmManContratos::TfrmManContratos(QWidget* pai, TdmManContratos* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmManContratos()), m_linhas(new TSequence(1))
{
    // An accepted close also destroys the window, so callers must not keep a pointer to it after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmManContratos"));
    setWindowTitle(QStringLiteral("Manutenção de Contratos por Cliente"));
    auto* principal = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    cmbFilial = new QComboBox(this);
    cmbFilial->setObjectName(QStringLiteral("cmbFilial"));
    EditCodigo = new QLineEdit(this);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(6);
    btCodigo = new QToolButton(this);
    btCodigo->setText(QStringLiteral("..."));
    btBusca = new QPushButton(QStringLiteral("&Busca"), this);
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btOK = new QPushButton(QStringLiteral("O&K"), this);
    topo->addWidget(new QLabel(QStringLiteral("Filial:"), this));
    topo->addWidget(cmbFilial);
    topo->addWidget(new QLabel(QStringLiteral("Código:"), this));
    topo->addWidget(EditCodigo);
    topo->addWidget(btCodigo);
    topo->addStretch();
    topo->addWidget(btBusca);
    topo->addWidget(btDesfaz);
    topo->addWidget(btOK);
    principal->addLayout(topo);

    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente"), this);
    auto* lc = new QHBoxLayout(gbCliente);
    edNome = new QLineEdit(gbCliente);
    edNome->setReadOnly(true);
    edSobrenome = new QLineEdit(gbCliente);
    edSobrenome->setReadOnly(true);
    lc->addWidget(edNome, 2);
    lc->addWidget(edSobrenome, 1);
    principal->addWidget(gbCliente);

    auto* gbContratos = new QGroupBox(QStringLiteral("Contratos"), this);
    auto* lct = new QHBoxLayout(gbContratos);
    GridContratos = new TZGrade(gbContratos);
    GridContratos->setObjectName(QStringLiteral("GridContratos"));
    lct->addWidget(GridContratos, 1);
    auto* barra = new QVBoxLayout;
    btInsereItens = new QToolButton(gbContratos);
    btInsereItens->setText(QStringLiteral("+"));
    btInsereItens->setToolTip(QStringLiteral("Inclui um contrato"));
    btApagaItens = new QToolButton(gbContratos);
    btApagaItens->setText(QStringLiteral("-"));
    btApagaItens->setToolTip(QStringLiteral("Exclui o contrato atual"));
    btZoom = new QToolButton(gbContratos);
    btZoom->setText(QStringLiteral("Detalhes"));
    btZoom->setCheckable(true);
    btZoom->setToolTip(QStringLiteral("Ativa exibição detalhada"));
    barra->addWidget(btInsereItens);
    barra->addWidget(btApagaItens);
    barra->addWidget(btZoom);
    barra->addStretch();
    lct->addLayout(barra);
    principal->addWidget(gbContratos, 2);

    pnDetalhes = new QGroupBox(QStringLiteral("Detalhes"), this);
    auto* ld = new QGridLayout(pnDetalhes);
    edDescricao = new QLineEdit(pnDetalhes);
    edDescricao->setReadOnly(true);
    edEspecificacao = new QLineEdit(pnDetalhes);
    edEspecificacao->setReadOnly(true);
    ld->addWidget(new QLabel(QStringLiteral("Descrição"), pnDetalhes), 0, 0);
    ld->addWidget(new QLabel(QStringLiteral("Especificação"), pnDetalhes), 0, 1);
    ld->addWidget(edDescricao, 1, 0);
    ld->addWidget(edEspecificacao, 1, 1);
    principal->addWidget(pnDetalhes);
    pnDetalhes->hide();

    pcAbas = new QTabWidget(this);
    // Creates one tab with its grid and, when inclui is given, the two buttons beside it. exclui
    // is dereferenced under the same test, so both pointers must be passed or both left null. The
    // returned layout lets the caller add more widgets to the tab, as is done for the history
    // text.
    const auto aba = [this](const QString& titulo, TZGrade*& grade, const char* nome, QToolButton** inclui, QToolButton** exclui) {
        auto* w = new QWidget(pcAbas);
        auto* l = new QHBoxLayout(w);
        grade = new TZGrade(w);
        grade->setObjectName(QString::fromLatin1(nome));
        l->addWidget(grade, 1);
        if (inclui) {
            auto* b = new QVBoxLayout;
            *inclui = new QToolButton(w);
            (*inclui)->setText(QStringLiteral("+"));
            (*inclui)->setToolTip(QStringLiteral("Inclui um item"));
            *exclui = new QToolButton(w);
            (*exclui)->setText(QStringLiteral("-"));
            (*exclui)->setToolTip(QStringLiteral("Exclui o item atual"));
            b->addWidget(*inclui);
            b->addWidget(*exclui);
            b->addStretch();
            l->addLayout(b);
        }
        pcAbas->addTab(w, titulo);
        return l;
    };
    aba(QStringLiteral("Itens"), GridItens, "GridItens", &btnIncluiItem, &btnExcluiItem);
    aba(QStringLiteral("Coberturas"), GridCoberturas, "GridCoberturas", &btnIncluiCobertura, &btnExcluiCobertura);
    QHBoxLayout* la = aba(QStringLiteral("Alterações"), GridAlteracoes, "GridAlteracoes", nullptr, nullptr);
    mmHistorico = new QTextEdit(this);
    mmHistorico->setReadOnly(true);
    mmHistorico->setDocumentTitle(QStringLiteral("Histórico do Contrato Nº "));
    la->addWidget(mmHistorico, 1);
    principal->addWidget(pcAbas, 2);

    // Marks the end of fast scrolling with the arrow keys. Every key press restarts the 200 ms, so
    // m_rolando falls back to false 200 ms after the last press; the handler stops the timer
    // itself because it is not single-shot.
    Timer = new QTimer(this);
    Timer->setInterval(200);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, [this] {
        m_rolando = false;
        Timer->stop();
    });

    connect(EditCodigo, &QLineEdit::editingFinished, this, &TfrmManContratos::EditCodigoExit);
    connect(btCodigo, &QToolButton::clicked, this, &TfrmManContratos::btBuscaClick);
    connect(btBusca, &QPushButton::clicked, this, &TfrmManContratos::btBuscaClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmManContratos::btOKClick);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmManContratos::btDesfazClick);
    connect(btInsereItens, &QToolButton::clicked, this, &TfrmManContratos::btInsereItensClick);
    connect(btApagaItens, &QToolButton::clicked, this, &TfrmManContratos::btApagaItensClick);
    connect(btZoom, &QToolButton::clicked, this, &TfrmManContratos::btZoomClick);
    connect(btnIncluiItem, &QToolButton::clicked, this, &TfrmManContratos::btnIncluiItemClick);
    connect(btnExcluiItem, &QToolButton::clicked, this, &TfrmManContratos::btnExcluiItemClick);
    connect(btnIncluiCobertura, &QToolButton::clicked, this, &TfrmManContratos::btnIncluiCoberturaClick);
    connect(btnExcluiCobertura, &QToolButton::clicked, this, &TfrmManContratos::btnExcluiCoberturaClick);
    // The arrow keys go to the grid and not to the window, so they are observed through
    // eventFilter.
    GridContratos->installEventFilter(this);

    // FormCreate: the registration title, the lists.
    try {
        m_tituloRegistro = m_dm->TituloRegistro();
    } catch (const Exception&) {
        MostraMensagem(QStringLiteral("Falha na abertura da tabela de controle"), Erro, 0);
        // The close is queued for the event loop because the constructor is still running. The
        // remaining lines of the constructor are executed even after this failure.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    PreencheComboDominio(cmbFilial, 31);
    // findData gives -1 when FilialAtual is not in the list; qMax turns that into 0, the first
    // branch.
    cmbFilial->setCurrentIndex(qMax(0, cmbFilial->findData(FilialAtual)));
    ConfiguraGrades();
    HabilitaBotoes(false);
    HabilitaEdicao(false);
}

// The handlers set on the lists capture this window, while the lists belong to the data module,
// which is not deleted here. They are detached before Fecha so that closing the lists does not
// call into a window under destruction.
TfrmManContratos::~TfrmManContratos()
{
    Timer->stop();
    for (TZQuery* q : {&Contratos(), &Itens(), &Coberturas(), &Alteracoes()}) {
        q->AfterScroll = nullptr;
        q->AfterOpen = nullptr;
        q->OnFilterRecord = nullptr;
        q->SetFiltered(false);
    }
    m_dm->Fecha();
    delete m_linhas;
}

TZQuery& TfrmManContratos::Contratos() const { return *m_dm->quContratos; }
TZQuery& TfrmManContratos::Itens() const { return *m_dm->quItens; }
TZQuery& TfrmManContratos::Coberturas() const { return *m_dm->quCoberturas; }
TZQuery& TfrmManContratos::Alteracoes() const { return *m_dm->quAlteracoes; }

// Spontaneous show events come from the window system, for example on restoring a minimised
// window, and are skipped. On the others permission 52 is checked, and its result in
// m_semPermissao also governs HabilitaBotoes, HabilitaEdicao, the cell colours and CarregaCliente.
void TfrmManContratos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    m_semPermissao = !TemPermissao(52);
    if (m_semPermissao) {
        for (TZGrade* g : {GridContratos, GridItens, GridAlteracoes}) {
            g->ReadOnly = true;
            QPalette p = g->palette();
            // The grids without permission take the button colour as background, the same colour
            // used for locked cells elsewhere in the window.
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            g->setPalette(p);
            g->AtualizaColunas();
        }
        for (QToolButton* b : {btInsereItens, btApagaItens, btZoom})
            b->setEnabled(false);
    }
    if (!m_editando)
        EditCodigo->setFocus();
}

// Must run before a customer is opened: the read-only states and the OnChange handlers of the
// fields are set from the AfterOpen handlers installed here.
void TfrmManContratos::ConfiguraGrades()
{
    ConfiguraGradeContratos();
    LigaGradeContratos();
    ConfiguraGradeItens();
    ConfiguraGradeCoberturas();
    ConfiguraGradeAlteracoes();
}

void TfrmManContratos::ConfiguraGradeContratos()
{
    TZGrade* g = GridContratos;
    g->SetSelected({"NRLINHA\t4\tNº\tT", "FIXO\t3\t \tT", "CONTRA\t10\tContrato\tT", "REFPRO\t14\tProduto\tF",
                    "NOMPRO\t30\tNome do Produto\tT", "NUMDOC\t16\tCNPJ\tF", "NOMCLI\t25\tNome do Cliente/Razão Social\tT",
                    "DATCAD\t10\tData~Inclusão\tT", "DATINI\t10\tData~Início\tF", "DATFIM\t10\tData~Final\tF",
                    "DATFAT\t10\tÚltimo~Faturamento\tT", "PRIVEN\t10\t1º Vencimento\tF", "VLRMES\t12\tValor Mensal\tF",
                    "PERIOD\t10\tCobrança\tF", "CARENC\t8\tCarência\tF", "TIPCTT\t12\tTipo de~Contrato\tF",
                    "CODHOM\t12\tTipo de~Licença\tF", "FLGEST\t10\tStatus\tF", "OBSERV\t20\tObservação\tF",
                    "APEUSU\t10\tUsuário\tT", "ITEDIV\t10\tDivisão\tT", "ITESUB\t10\tSubdivisão\tT",
                    "PARTOT\t10\tQuantidade~de Parcelas\tF", "PARFAT\t10\tParcelas~Faturadas\tT",
                    "QTDFAT\t10\tQuantidade~Faturada do Item\tT", "QTDLAN\t10\tQuantidade~Lançada do Item\tF",
                    "COMISS\t8\tComissão\tF", "ULTREA\t10\tÚltimo Reajeste\tF", "TIPCCC\t12\tTipo C/C\tF"});
    g->SetDataSet(&Contratos());
    g->AllowInsert = false;
    g->AllowDelete = false;
    g->SetColunasFixas(2);
    TZEditorColuna ref;
    ref.tipo = TZEditorColuna::ecReticencias;
    // An empty reference makes DefineProdutoContrato skip the direct look-up and go straight to
    // the search window.
    ref.aoClicar = [this](TZGrade&) { DefineProdutoContrato(QString()); };
    g->DefineEditorColuna(QStringLiteral("REFPRO"), ref);
    TZEditorColuna doc;
    doc.tipo = TZEditorColuna::ecReticencias;
    doc.aoClicar = [this](TZGrade&) { DefineEmpresaContrato(QString(), QString()); };
    g->DefineEditorColuna(QStringLiteral("NUMDOC"), doc);
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    for (const char* c : {"DATINI", "DATFIM", "PRIVEN", "ULTREA"})
        g->DefineEditorColuna(QString::fromLatin1(c), data);
    // itens holds the texts shown and valores the codes stored, matched by position, so both lists
    // need the same length and order. In PERIOD, "Quadrimestral" stores 4 and the next entry,
    // "Semestral", stores 6.
    const auto lista = [](const QStringList& itens, const QStringList& valores) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        e.itens = itens;
        e.valores = valores;
        return e;
    };
    g->DefineEditorColuna(QStringLiteral("PERIOD"),
                          lista({"Mensal", "Bimestral", "Trimestral", "Quadrimestral", "Semestral", "Anual"},
                                {"1", "2", "3", "4", "6", "12"}));
    g->DefineEditorColuna(QStringLiteral("TIPCTT"), lista({"Locação", "Manutenção"}, {"L", "M"}));
    g->DefineEditorColuna(QStringLiteral("FLGEST"), lista({"Ativo", "Cancelado"}, {"R", "C"}));
    // A temporary combo box is filled by PreencheComboDominio just to copy its text and code pairs
    // into the column editor; it is gone when the lambda returns.
    const auto dominio = [](int indice) {
        QComboBox c;
        PreencheComboDominio(&c, indice);
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        for (int i = 0; i < c.count(); ++i) {
            e.itens << c.itemText(i);
            e.valores << c.itemData(i).toString();
        }
        return e;
    };
    // The two columns are set one after the other, so a failure on the second leaves the first one
    // with its list.
    try {
        g->DefineEditorColuna(QStringLiteral("CODHOM"), dominio(59));
        g->DefineEditorColuna(QStringLiteral("TIPCCC"), dominio(73));
    } catch (const Exception&) {
        // Without the domain tables the cells take typed codes.
    }
}

void TfrmManContratos::LigaGradeContratos()
{
    TZGrade* g = GridContratos;
    // Gives the picture of a row in the FIXO column: picture 29 when the contract is cancelled
    // (FLGEST "C") or already billed (DATFAT filled), and -1 in the other cases or without
    // permission.
    g->DefineColunaFiguraLinha(QStringLiteral("FIXO"), [this](int linha) {
        if (m_semPermissao)
            return -1;
        TZQuery& q = Contratos();
        // The grid asks about the row being painted, which need not be the current one. l must
        // exist before the fields are read and stay alive until the result is computed.
        const TZQuery::LeituraLinha l(q, linha);
        return S(q, "FLGEST") == QLatin1String("C") || !q.FieldByName(QStringLiteral("DATFAT")).IsNull() ? 29 : -1;
    });
    // The grid gives the field's name as the server spells it (lower case on PostgreSQL).
    g->OnCalcCellColors = [this](TZGrade&, const QString& nome, TZAparenciaCelula& a) {
        if (m_semPermissao)
            return;
        const QString campo = nome.toUpper();
        TZQuery& q = Contratos();
        TZField* f = q.FindField(campo);
        if (!f || campo == QLatin1String("NRLINHA") || campo == QLatin1String("FIXO"))
            return;
        const QPalette p;
        static const QSet<QString> obrigatorias{"REFPRO", "FILMAT", "CODMAT", "VLRMES", "PERIOD", "TIPCTT", "FLGEST"};
        static const QSet<QString> datas{"DATFIM", "DATINI", "CARENC"};
        // The order of the two tests matters, because the second overrides the first. An empty
        // DATINI on an unbilled contract meets both and ends with the highlight colour; on a
        // billed contract the field is read-only and keeps the button colour.
        if (f->ReadOnly || (datas.contains(campo) && f->IsNull()))
            a.fundo = p.color(QPalette::Button), a.texto = Qt::black;
        if (obrigatorias.contains(campo) || (datas.contains(campo) && !f->ReadOnly))
            a.fundo = p.color(QPalette::ToolTipBase), a.texto = Qt::black;
    };
    // Formats, change handlers and read-only states are applied again at every opening of the
    // list, since they are set on the fields and not on the query.
    Contratos().AfterOpen = [this](TZQuery& q) {
        q.FieldByName(QStringLiteral("VLRMES")).DisplayFormat = QStringLiteral("#,##0.0000");
        q.FieldByName(QStringLiteral("REFPRO")).OnChange = [this](TZField& f) {
            if (!m_escrevendo)
                DefineProdutoContrato(f.AsString().trimmed());
        };
        // A known document goes on to DefineEmpresaContrato with the partner's key. An unknown one
        // clears the key, the document and the name together, so that no company name stays beside
        // a number that does not match it.
        q.FieldByName(QStringLiteral("NUMDOC")).OnChange = [this](TZField& f) {
            if (m_escrevendo)
                return;
            QString fil, cod;
            if (m_dm->ParceiroDoDocumento(f.AsString(), fil, cod))
                DefineEmpresaContrato(fil, cod);
            else {
                // Clearing NUMDOC changes the very field whose handler is running; the mark keeps
                // this from starting the handler again.
                TMarca m(m_escrevendo);
                TEscritaLivre livre(*f.DataSet(), {"NUMDOC", "NOMCLI"});
                for (const char* c : {"FILEMP", "CODEMP", "NUMDOC", "NOMCLI"})
                    Poe(*f.DataSet(), c, QVariant());
            }
        };
        // An empty value is accepted here and left to the validation on saving. A refused value is
        // cleared and not put back to what it was before.
        q.FieldByName(QStringLiteral("VLRMES")).OnChange = [this](TZField& f) {
            if (m_escrevendo || f.IsNull() || f.AsCurrency() >= Currency())
                return;
            MostraMensagem(QStringLiteral("Valor Mensal inválido!"), Erro, 0);
            TMarca m(m_escrevendo);
            f.Clear();
        };
        LiberaColunasEditaveis();
    };
    // Scrolling with held arrow keys skips the refresh of the tabs, which eventFilter does once on
    // release. Cursor moves made by code under m_escrevendo are skipped as well, so that code has
    // to refresh the tabs itself.
    Contratos().AfterScroll = [this](TZQuery&) {
        if (!m_rolando && !m_escrevendo)
            GridContratosRowChanged();
    };
}

void TfrmManContratos::ConfiguraGradeItens()
{
    GridItens->SetSelected({"NUMITE\t4\tNº\tT", "REFPRO\t14\tCódigo\tF", "DESMAT\t25\tDescrição\tT",
                            "ESPMAT\t20\tEspecificação\tT", "ITEDIV\t10\tDivisão\tT", "ITESUB\t10\tSub-divisão\tT",
                            "CODEQP\t14\tEquipamento\tF", "DESEQP\t25\tDescrição Equipamento\tT",
                            "NUMSER\t15\tNúmero de Série\tT"});
    GridItens->SetDataSet(&Itens());
    GridItens->AllowInsert = false;
    GridItens->AllowDelete = false;
    TZEditorColuna servico;
    servico.tipo = TZEditorColuna::ecReticencias;
    // The mark is set before the search so that the writes into REFPRO do not trigger its
    // OnChange, which would start a second search.
    servico.aoClicar = [this](TZGrade&) {
        TMarca m(m_escrevendo);
        DefineServicoItem(QString());
    };
    GridItens->DefineEditorColuna(QStringLiteral("REFPRO"), servico);
    TZEditorColuna equipamento;
    equipamento.tipo = TZEditorColuna::ecReticencias;
    equipamento.aoClicar = [this](TZGrade&) {
        // The equipment depends on the service: the check for repeated items compares both, and
        // changing the service clears the equipment.
        if (S(Itens(), "REFPRO").trimmed().isEmpty()) {
            MostraMensagem(QStringLiteral("Informe primeiramente o serviço!"), Atencao, 1);
            return;
        }
        TMarca m(m_escrevendo);
        DefineEquipamentoItem(QString());
    };
    GridItens->DefineEditorColuna(QStringLiteral("CODEQP"), equipamento);
    GridItens->OnCalcCellColors = [this](TZGrade&, const QString& nome, TZAparenciaCelula& a) {
        const QString campo = nome.toUpper();
        const QPalette p;
        // CODEQP is highlighted when the current contract has a product, matching
        // TravaItensCoberturas, which keeps the grid read-only without one. When equipment is not
        // visible, no column is highlighted.
        const bool comProduto = Contratos().Active() && !S(Contratos(), "REFPRO").trimmed().isEmpty();
        if (m_equipamentosVisiveis && (campo == QLatin1String("REFPRO") || (campo == QLatin1String("CODEQP") && comProduto)))
            a.fundo = p.color(QPalette::ToolTipBase);
        else
            a.fundo = p.color(QPalette::Button);
        a.texto = Qt::black;
    };
    Itens().AfterOpen = [this](TZQuery& q) {
        // These columns are derived from the chosen service or equipment. Code that fills them has
        // to lift the lock with TEscritaLivre.
        for (const char* c : {"ITEDIV", "ITESUB", "DESMAT", "ESPMAT", "FILEQP", "SEQEQP", "NUMSER", "DESEQP", "NUMITE"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
        q.FieldByName(QStringLiteral("REFPRO")).OnChange = [this](TZField& f) {
            if (m_escrevendo)
                return;
            const QString ref = f.AsString().trimmed();
            if (!ref.isEmpty())
                DefineServicoItem(ref);
            else if (!Itens().IsEmpty()) {
                TMarca m(m_escrevendo);
                Itens().Cancel();
                if (!Itens().IsEmpty())
                    Itens().Delete();
            }
        };
        q.FieldByName(QStringLiteral("CODEQP")).OnChange = [this](TZField& f) {
            if (m_escrevendo)
                return;
            const QString codigo = f.AsString().trimmed();
            TZQuery& i = Itens();
            if (codigo.isEmpty()) {
                // Clearing the code also clears the equipment key, description and serial number.
                // Otherwise the item would keep pointing to an equipment that its cell no longer
                // shows.
                TMarca m(m_escrevendo);
                TEscritaLivre livre(i, {"FILEQP", "SEQEQP", "DESEQP", "NUMSER"});
                for (const char* c : {"CODEQP", "FILEQP", "SEQEQP", "DESEQP", "NUMSER"})
                    Poe(i, c, QVariant());
            } else if (S(i, "REFPRO").trimmed().isEmpty()) {
                MostraMensagem(QStringLiteral("Informe primeiramente o serviço!"), Atencao, 1);
                TMarca m(m_escrevendo);
                i.Cancel();
                if (!i.IsEmpty() && i.UpdateStatus() == TZUpdateStatus::usInserted)
                    i.Delete();
            } else
                DefineEquipamentoItem(codigo);
        };
    };
    // The filter compares with the stored key and not with the contract row itself, so it stays
    // stable while the contract cursor moves. AtualizaCoberturasEAlteracoes changes the key and
    // refilters.
    Itens().OnFilterRecord = [this](TZQuery& q) { return S(q, "CODFIL") == m_filtroFil && S(q, "SEQUEN") == m_filtroSeq; };
}

void TfrmManContratos::ConfiguraGradeCoberturas()
{
    GridCoberturas->SetSelected({"NUMITE\t4\tNº\tT", "REFPRO\t14\tReferência\tF", "DESMAT\t25\tDescrição\tT",
                                 "ESPMAT\t20\tEspecificação\tT", "ITEDIV\t10\tDivisão\tT", "ITESUB\t10\tSub-Divisão\tT"});
    GridCoberturas->SetDataSet(&Coberturas());
    GridCoberturas->AllowInsert = false;
    GridCoberturas->AllowDelete = false;
    TZEditorColuna cobertura;
    cobertura.tipo = TZEditorColuna::ecReticencias;
    cobertura.aoClicar = [this](TZGrade&) {
        TMarca m(m_escrevendo);
        DefineCobertura(QString());
    };
    GridCoberturas->DefineEditorColuna(QStringLiteral("REFPRO"), cobertura);
    GridCoberturas->OnCalcCellColors = [this](TZGrade&, const QString& nome, TZAparenciaCelula& a) {
        const QString campo = nome.toUpper();
        const QPalette p;
        a.fundo = campo == QLatin1String("REFPRO") && m_equipamentosVisiveis ? p.color(QPalette::ToolTipBase) : p.color(QPalette::Button);
        a.texto = Qt::black;
    };
    Coberturas().AfterOpen = [this](TZQuery& q) {
        for (const char* c : {"ITEDIV", "ITESUB", "DESMAT", "ESPMAT", "NUMITE"})
            q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
        // An emptied reference is ignored here, unlike in the items grid; a coverage row still
        // without a product is removed in Grava.
        q.FieldByName(QStringLiteral("REFPRO")).OnChange = [this](TZField& f) {
            if (!m_escrevendo && !f.AsString().trimmed().isEmpty())
                DefineCobertura(f.AsString().trimmed());
        };
    };
    // Coverages name the contract key FILCTT and SEQCTT, where items and change log use CODFIL and
    // SEQUEN. The values compared are the same.
    Coberturas().OnFilterRecord = [this](TZQuery& q) { return S(q, "FILCTT") == m_filtroFil && S(q, "SEQCTT") == m_filtroSeq; };
}

void TfrmManContratos::ConfiguraGradeAlteracoes()
{
    GridAlteracoes->SetSelected({"DATALT\t16\tAtualização\tT", "APEUSU\t10\tUsuário\tT", "MSGLOG\t30\tHistórico\tT",
                                 "NOMMAQ\t12\tEstação\tT", "NOMSIS\t12\tMódulo\tT", "USEROS\t12\tUsuário do SO\tT",
                                 "VERBAS\t8\tVersão da Base de Dados\tT", "VERSIS\t8\tVersão do Sistema\tT"});
    GridAlteracoes->SetDataSet(&Alteracoes());
    GridAlteracoes->ReadOnly = true;
    Alteracoes().OnFilterRecord = [this](TZQuery& q) { return S(q, "CODFIL") == m_filtroFil && S(q, "SEQUEN") == m_filtroSeq; };
    // The history text follows the current line of the log, and an empty log clears it.
    Alteracoes().AfterScroll = [this](TZQuery& q) {
        mmHistorico->setPlainText(q.IsEmpty() ? QString() : S(q, "MSGLOG"));
    };
}

// Switches between searching and editing. The customer fields and the search are enabled exactly
// when OK and undo are not, so a customer cannot be exchanged while contracts are being edited.
void TfrmManContratos::HabilitaEdicao(bool editar)
{
    m_editando = editar;
    btDesfaz->setEnabled(editar);
    btOK->setEnabled(editar);
    btBusca->setEnabled(!editar);
    cmbFilial->setEnabled(!editar);
    EditCodigo->setEnabled(!editar);
    btCodigo->setEnabled(!editar);
    // Without the permission the grid stays read-only even in editing mode.
    GridContratos->ReadOnly = !editar || m_semPermissao;
    GridContratos->AtualizaColunas();
    for (QWidget* w : {static_cast<QWidget*>(cmbFilial), static_cast<QWidget*>(EditCodigo)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, editar ? p.color(QPalette::Button) : p.color(QPalette::Window).lighter(200));
        w->setPalette(p);
    }
}

// The missing permission holds back the contract buttons but not those of items and coverages. The
// latter can be switched off afterwards by TravaItensCoberturas, so that method has to run after
// this one.
void TfrmManContratos::HabilitaBotoes(bool habilitar)
{
    for (QToolButton* b : {btInsereItens, btApagaItens, btZoom, btnIncluiItem, btnExcluiItem, btnIncluiCobertura, btnExcluiCobertura})
        b->setEnabled(habilitar && !(m_semPermissao && (b == btInsereItens || b == btApagaItens || b == btZoom)));
}

// Ignored while editing, because leaving the field may be signalled again after a customer has
// been loaded. The code is right-aligned to 6 characters: "123" becomes three spaces followed by
// "123".
void TfrmManContratos::EditCodigoExit()
{
    const QString codigo = EditCodigo->text().trimmed();
    if (codigo.isEmpty() || m_editando)
        return;
    EditCodigo->setText(PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    CarregaCliente(cmbFilial->currentData().toString(), EditCodigo->text());
}

void TfrmManContratos::btBuscaClick()
{
    if (m_editando)
        return;
    // Empty keys match no customer, so CarregaCliente goes on to the partner search.
    CarregaCliente(QString(), QString());
}

// Leads from a key, typed or empty, to a window ready for editing. If the customer is not found
// and none is chosen, or a read fails, the method returns before changing any state, so the window
// stays in search mode.
void TfrmManContratos::CarregaCliente(const QString& filcliDigitada, const QString& codcliDigitado)
{
    QString filcli = filcliDigitada, codcli = codcliDigitado, nome, sobrenome;
    try {
        if (!m_dm->LeCliente(filcli, codcli, nome, sobrenome)) {
            // The search may change filcli and codcli, so the names are read again with the key
            // that was chosen.
            if (!CriaFrmAchaPar()->LocalizaParceiro(filcli, codcli) || !m_dm->LeCliente(filcli, codcli, nome, sobrenome))
                filcli.clear(), codcli.clear();
        }
    } catch (const Exception&) {
        filcli.clear();
        codcli.clear();
    }
    if (filcli.trimmed().isEmpty() || codcli.trimmed().isEmpty())
        return;
    m_filcli = filcli;
    m_codcli = codcli;
    edNome->setText(nome);
    edSobrenome->setText(sobrenome);
    HabilitaBotoes(true);
    m_equipamentosVisiveis = EquipamentosVisiveis();
    {
        // Opening the lists moves their cursors. With the mark set, the contract's scroll handler
        // does not refresh the tabs while m_filtroFil and m_filtroSeq still belong to the previous
        // customer.
        TMarca m(m_escrevendo);
        m_dm->AbreCliente(m_filcli, m_codcli);
    }
    for (TZQuery* q : {&Itens(), &Coberturas(), &Alteracoes()})
        q->SetFiltered(true);
    if (TZField* f = Contratos().FindField(QStringLiteral("NUMREG"))) {
        Q_UNUSED(f);
        for (int i = 0; i < GridContratos->Colunas().size(); ++i)
            if (GridContratos->Colunas()[i].campo == QLatin1String("NUMREG"))
                f->DisplayLabel = m_tituloRegistro;
    }
    Renumera();
    // Forced, because the stored filter key may by chance equal the new one while the lists behind
    // it have just been reopened.
    AtualizaCoberturasEAlteracoes(true);
    // The typed key is replaced by the one loaded. DefineEquipamentoItem later compares the owner
    // of an equipment with these two widgets, so they must hold the customer being edited.
    cmbFilial->setCurrentIndex(cmbFilial->findData(m_filcli));
    EditCodigo->setText(m_codcli);
    if (!m_semPermissao) {
        HabilitaEdicao(true);
        GridContratos->setFocus();
        // A customer without contracts starts with a new row, and PreparaContrato gives it its key
        // and defaults. With existing contracts the same call completes the first one where
        // defaults are missing.
        if (Contratos().IsEmpty()) {
            TMarca m(m_escrevendo);
            Contratos().Append();
        }
        PreparaContrato();
    }
    // Comes last because it depends on m_editando, set by HabilitaEdicao, and on the product of
    // the current row. It also takes back the buttons that HabilitaBotoes enabled when equipment
    // is not visible.
    TravaItensCoberturas();
}

// Items and coverages can be edited when equipment is visible, the window is in editing mode and
// the current contract has a product. Call it after a change to any of these.
void TfrmManContratos::TravaItensCoberturas()
{
    const bool visiveis = m_equipamentosVisiveis;
    const bool semProduto = !Contratos().Active() || Contratos().IsEmpty() || S(Contratos(), "REFPRO").trimmed().isEmpty();
    for (TZGrade* g : {GridItens, GridCoberturas}) {
        g->setEnabled(visiveis);
        g->ReadOnly = !visiveis || semProduto || !m_editando;
        g->AtualizaColunas();
    }
    // The buttons are only switched off here. With a contract that lacks a product they stay
    // enabled, and the click handlers answer with a message when they find the grid read-only.
    for (QToolButton* b : {btnIncluiItem, btnExcluiItem, btnIncluiCobertura, btnExcluiCobertura})
        if (!visiveis)
            b->setEnabled(false);
}

// A row under insertion is left as it is, since calling Edit is needed just from the browse state.
void TfrmManContratos::PoeEmEdicao(TZQuery& q)
{
    if (q.State() == TZDataSetState::dsBrowse)
        q.Edit();
}

// Completes the current contract with key, owner, user, dates and line number. The row is left in
// edit or insert state, not posted, so the user goes on typing in it. Running it again on a
// complete stored contract writes no field except a missing line number.
void TfrmManContratos::PreparaContrato()
{
    TZQuery& q = Contratos();
    if (!q.Active() || q.IsEmpty())
        return;
    LiberaColunasEditaveis();
    TMarca m(m_escrevendo);
    // Paired with EnableControls further down, so the grid does not repaint for every default
    // written.
    q.DisableControls();
    // A row counts as new while it is being inserted and also after posting, until the cache is
    // applied. Both cases can therefore come through the block below more than once.
    const bool novo = q.State() == TZDataSetState::dsInsert || q.UpdateStatus() == TZUpdateStatus::usInserted;
    const auto vazio = [&q](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString().trimmed().isEmpty(); };
    if (novo || vazio("CODFIL") || vazio("SEQUEN") || vazio("DATINI") || vazio("CARENC") || vazio("PRIVEN")) {
        const QDateTime agora = ObtemDataHoraServidor();
        // The defaults also reach a billed contract, whose dates are read-only to the user.
        TEscritaLivre livre(q, {"CODFIL", "SEQUEN", "FILUSU", "CODUSU", "DATCAD", "FILREG", "SEQREG", "CTTPRO", "APEUSU", "DATINI",
                                "CARENC", "PRIVEN"});
        PoeEmEdicao(q);
        if (vazio("CODFIL"))
            Poe(q, "CODFIL", FilialAtual);
        if (vazio("SEQUEN"))
            Poe(q, "SEQUEN", m_dm->ProximaChaveContrato());
        // These values are written on every pass over a new row. Status and the two counters are
        // filled only when empty, because resetting NUMITE or NUMCOB to 0 would give numbers
        // already in use to the next items or coverages.
        if (novo) {
            Poe(q, "FILREG", m_filcli);
            Poe(q, "SEQREG", m_codcli);
            Poe(q, "FILUSU", FilialUsuario);
            Poe(q, "CODUSU", CodigoUsuario);
            Poe(q, "CTTPRO", QStringLiteral("T"));
            Poe(q, "FILCLI", m_filcli);
            Poe(q, "CODCLI", m_codcli);
            Poe(q, "APEUSU", ApelidoUsuario);
            if (vazio("FLGEST"))
                Poe(q, "FLGEST", QStringLiteral("R"));
            if (vazio("NUMITE"))
                Poe(q, "NUMITE", 0);
            if (vazio("NUMCOB"))
                Poe(q, "NUMCOB", 0);
        }
        // The registration date is filled when the final date is missing too; a contract that has
        // DATFIM but no DATCAD stays as it is.
        if (vazio("DATFIM") && vazio("DATCAD"))
            Poe(q, "DATCAD", agora);
        if (vazio("DATINI"))
            Poe(q, "DATINI", agora);
        // DATINI has been filled just before, so the first due date below can copy it. A new
        // contract opened on the 10th thus gets the 10th in both fields and 30 in CARENC.
        if (vazio("CARENC"))
            Poe(q, "CARENC", 30);
        if (vazio("PRIVEN"))
            Poe(q, "PRIVEN", q.FieldByName(QStringLiteral("DATINI")).Value());
    }
    // Zero means that the row has no line number yet. A row already numbered keeps its number, so
    // passing here again does not use up the sequence.
    if (q.FieldByName(QStringLiteral("NRLINHA")).AsInteger() == 0)
        q.DefineValorMemoria(q.LinhaAtual(), q.IndiceCampo(QStringLiteral("NRLINHA")), m_linhas->Proximo());
    q.EnableControls();
    const QString titulo = S(q, "CONTRA");
    mmHistorico->setDocumentTitle(QStringLiteral("Histórico do Contrato Nº ") + titulo);
    MostraDetalheProduto();
    AtualizaCoberturasEAlteracoes(true);
}

// Read-only belongs to the field, not to the row, so this must run again whenever the current
// contract changes. First everything is released, then the fixed columns are locked, then the
// dates and quantities that depend on billing.
void TfrmManContratos::LiberaColunasEditaveis()
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return;
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).ReadOnly = false;
    for (const char* c : {"CONTRA", "FIXO", "NOMPRO", "ITESUB", "ITEDIV", "DATCAD", "DATFAT", "APEUSU", "PARFAT", "QTDFAT", "NOMCLI"})
        q.FieldByName(QString::fromLatin1(c)).ReadOnly = true;
    // A filled DATFAT means billed. An empty list counts as not billed, which leaves the columns
    // open for the first row.
    const bool faturado = !q.IsEmpty() && !q.FieldByName(QStringLiteral("DATFAT")).IsNull();
    for (const char* c : {"DATINI", "DATFIM", "CARENC", "PRIVEN", "PARTOT", "QTDLAN"})
        q.FieldByName(QString::fromLatin1(c)).ReadOnly = faturado;
    GridContratos->AtualizaCores();
}

// Restarts the sequence and numbers the rows in list order, closing the gaps left by deletions.
// m_linhas then stands at the last number, and the next new contract continues from there.
void TfrmManContratos::Renumera()
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return;
    const int campo = q.IndiceCampo(QStringLiteral("NRLINHA"));
    m_linhas->Inicia(0);
    for (int i = 0; i < q.RecordCount(); ++i)
        q.DefineValorMemoria(i, campo, m_linhas->Proximo());
}

// Points the three tabs to the current contract. Without forcar the work is skipped when the
// contract has a number in CONTRA and its key is already the filter; a contract without that
// number is refiltered every time.
void TfrmManContratos::AtualizaCoberturasEAlteracoes(bool forcar)
{
    TZQuery& c = Contratos();
    if (!c.Active())
        return;
    const QString fil = c.IsEmpty() ? QString() : S(c, "CODFIL");
    const QString seq = c.IsEmpty() ? QString() : S(c, "SEQUEN");
    if (!forcar && !S(c, "CONTRA").trimmed().isEmpty() && fil == m_filtroFil && seq == m_filtroSeq)
        return;
    // Both keys must be stored before Refiltra, because the filter functions read them for each
    // row.
    m_filtroFil = fil;
    m_filtroSeq = seq;
    for (TZQuery* q : {&Itens(), &Coberturas(), &Alteracoes()})
        if (q->Active() && q->State() == TZDataSetState::dsBrowse)
            q->Refiltra();
    TravaItensCoberturas();
    // Set directly, so that moving to a contract without log entries does not leave the previous
    // contract's text on screen.
    mmHistorico->setPlainText(Alteracoes().Active() && !Alteracoes().IsEmpty() ? S(Alteracoes(), "MSGLOG") : QString());
}

void TfrmManContratos::GridContratosRowChanged()
{
    TZQuery& c = Contratos();
    if (!c.Active())
        return;
    // Open edits in the tabs have to end while the old contract is still the filter; the refresh
    // below passes over lists that are not in browse state.
    for (TZQuery* q : {&Itens(), &Coberturas()})
        if (q->Active())
            q->CheckBrowseMode();
    AtualizaCoberturasEAlteracoes();
    LiberaColunasEditaveis();
    MostraDetalheProduto();
}

// Skips the database read while the panel is closed. isHidden is used because it tells whether the
// panel itself was hidden, even if the window is not on screen yet.
void TfrmManContratos::MostraDetalheProduto()
{
    if (pnDetalhes->isHidden())
        return;
    // Stays blank when there is no product or the read fills nothing, and then the two fields are
    // cleared.
    TItemGrade item;
    TZQuery& c = Contratos();
    if (c.Active() && !c.IsEmpty() && !S(c, "FILMAT").isEmpty())
        m_dm->LeItemChave(S(c, "FILMAT"), S(c, "CODMAT"), int(c.FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                          int(c.FieldByName(QStringLiteral("CODTAM")).AsInteger()), item);
    edDescricao->setText(item.desmat);
    edEspecificacao->setText(item.espmat);
}

// While Up or Down is held, the presses set m_rolando and the scroll handler does nothing, so
// passing over twenty contracts does not refilter the tabs twenty times. The refresh follows once,
// on the real release of the key.
bool TfrmManContratos::eventFilter(QObject* alvo, QEvent* ev)
{
    if (alvo == GridContratos && (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && Contratos().Active()) {
            if (ev->type() == QEvent::KeyPress) {
                m_rolando = true;
                Timer->start();
            } else if (!k->isAutoRepeat()) {
                // Queued so that the grid handles the key first and the refresh sees the final
                // row. Releases produced by auto-repeat are left out by the test above.
                QTimer::singleShot(0, this, [this] {
                    if (Contratos().Active()) {
                        AtualizaCoberturasEAlteracoes(true);
                        LiberaColunasEditaveis();
                    }
                });
            }
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

// The shortcuts test whether the matching button is enabled, so they obey the same mode as the
// mouse. Escape abandons the edit while that is possible, and closes the window otherwise.
void TfrmManContratos::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBuscaClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves on like Tab, except in a grid, where the focus stays.
        if (!qobject_cast<TZGrade*>(focusWidget()))
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmManContratos::btInsereItensClick()
{
    TZQuery& q = Contratos();
    if (!m_editando || !q.Active())
        return;
    // The cell being typed is flushed first, because the test on REFPRO below has to see what the
    // user just entered.
    GravaEdicaoPendente(this);
    // A second contract cannot be added while the current one has no product, which avoids a trail
    // of blank rows.
    if (!q.IsEmpty() && S(q, "REFPRO").trimmed().isEmpty())
        return;
    q.CheckBrowseMode();
    {
        // The mark holds back the scroll handler during the append; the calls that follow do its
        // work in a fixed order. PreparaContrato gives the new row its key, and just then can the
        // tabs be tied to it.
        TMarca m(m_escrevendo);
        q.Append();
    }
    LiberaColunasEditaveis();
    AtualizaCoberturasEAlteracoes(true);
    PreparaContrato();
    TravaItensCoberturas();
    // The button is checked while the panel is open, so this call closes the panel for the new
    // contract.
    if (btZoom->isChecked())
        btZoomClick();
    GridContratos->setFocus();
}

// A contract with a number in CONTRA cannot be deleted, just cancelled through its status. For the
// others, the deletions stay in the caches until saving and can still be undone.
void TfrmManContratos::btApagaItensClick()
{
    TZQuery& q = Contratos();
    if (!m_editando || !q.Active() || q.IsEmpty())
        return;
    if (!S(q, "CONTRA").trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Contrato processado não pode ser excluído. Deve ser cancelado!"), Erro, 0);
        return;
    }
    TMarca m(m_escrevendo);
    // The key is copied before anything is deleted, since the contract row is needed to find its
    // details.
    const QString fil = S(q, "CODFIL"), seq = S(q, "SEQUEN");
    // Its items and coverages go with it.
    for (TZQuery* d : {&Itens(), &Coberturas()}) {
        d->CheckBrowseMode();
        // The filter is lifted so that the search by key covers the whole list. The walk goes from
        // the last row to the first, so a deletion does not shift the rows still to be visited.
        // SetRecNo counts from 1, hence i + 1.
        d->SetFiltered(false);
        const bool cobertura = d == &Coberturas();
        for (int i = d->RecordCount() - 1; i >= 0; --i) {
            d->SetRecNo(i + 1);
            if (S(*d, cobertura ? "FILCTT" : "CODFIL") == fil && S(*d, cobertura ? "SEQCTT" : "SEQUEN") == seq)
                d->Delete();
        }
        d->SetFiltered(true);
    }
    // A row still under insertion is not in the list yet: it is cancelled, while a posted row is
    // deleted.
    if (q.State() == TZDataSetState::dsInsert)
        q.Cancel();
    else
        q.Delete();
    Renumera();
    AtualizaCoberturasEAlteracoes(true);
}

void TfrmManContratos::btZoomClick()
{
    // The panel decides, not the button: a click has already toggled the checkable button, and
    // btInsereItensClick calls this without a click. setChecked then brings the button into line.
    const bool mostra = pnDetalhes->isHidden();
    pnDetalhes->setVisible(mostra);
    btZoom->setChecked(mostra);
    if (TZField* f = Contratos().FindField(QStringLiteral("NOMPRO")))
        f->Visible = !mostra;
    // Needed for the grid to take up the changed visibility of NOMPRO, which is hidden while the
    // panel is open.
    GridContratos->AtualizaColunas();
    btZoom->setToolTip(mostra ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    MostraDetalheProduto();
}

// Tries the typed reference directly and opens the product search if that fails or nothing was
// typed. When the search gives no product either, the product columns are cleared, so leaving the
// search without a choice also empties the contract's product.
void TfrmManContratos::DefineProdutoContrato(const QString& referencia)
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return;
    TMarca m(m_escrevendo);
    QString ref = referencia;
    TItemGrade item;
    bool achou = !ref.isEmpty() && m_dm->LeItemReferencia(ref, item);
    if (!achou) {
        TfrmAchaGra* busca = CriaFrmAchaGra();
        QString filmat, codmat;
        int codcor = 0, codtam = 0;
        // The search returns a key, and the columns are then read by that key. This way both
        // routes fill the same TItemGrade.
        if (busca->LocalizaGrade(ref) && busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam))
            achou = m_dm->LeItemChave(filmat, codmat, codcor, codtam, item);
    }
    PoeEmEdicao(q);
    TEscritaLivre livre(q, {"NOMPRO", "ITEDIV", "ITESUB", "DESMAT", "ESPMAT"});
    Poe(q, "FILMAT", achou ? QVariant(item.filmat) : QVariant());
    Poe(q, "CODMAT", achou ? QVariant(item.codmat) : QVariant());
    // Without a product, colour and size become 0 and not null, unlike the other columns.
    Poe(q, "CODCOR", achou ? QVariant(item.codcor) : QVariant(0));
    Poe(q, "CODTAM", achou ? QVariant(item.codtam) : QVariant(0));
    Poe(q, "REFPRO", achou ? QVariant(item.refpro) : QVariant());
    Poe(q, "NOMPRO", achou ? QVariant(item.nompro) : QVariant());
    Poe(q, "ITEDIV", achou ? QVariant(item.itediv) : QVariant());
    Poe(q, "ITESUB", achou ? QVariant(item.itesub) : QVariant());
    Poe(q, "DESMAT", achou ? QVariant(item.desmat) : QVariant());
    Poe(q, "ESPMAT", achou ? QVariant(item.espmat) : QVariant());
    // The counter starts at 0, so that the first item gets number 1 from ProximoNumero.
    if (q.FieldByName(QStringLiteral("NUMITE")).IsNull())
        Poe(q, "NUMITE", 0);
    q.Post();
    LiberaColunasEditaveis();
    // A product opens the item and coverage grids and its absence locks them, so this follows the
    // posting.
    TravaItensCoberturas();
    MostraDetalheProduto();
}

// Leaving the partner search without a choice keeps the company columns as they are, while
// DefineProdutoContrato clears its own in that case. A partner that was chosen but cannot be read
// clears all four.
void TfrmManContratos::DefineEmpresaContrato(const QString& filial, const QString& codigo)
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return;
    TMarca m(m_escrevendo);
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    QString numdoc, nomcli;
    const bool achou = m_dm->LeParceiro(fil, cod, numdoc, nomcli);
    PoeEmEdicao(q);
    TEscritaLivre livre(q, {"NOMCLI"});
    Poe(q, "FILEMP", achou ? QVariant(fil) : QVariant());
    Poe(q, "CODEMP", achou ? QVariant(cod) : QVariant());
    Poe(q, "NUMDOC", achou ? QVariant(numdoc) : QVariant());
    Poe(q, "NOMCLI", achou ? QVariant(nomcli) : QVariant());
    q.Post();
}

// Items and coverages carry the contract's key, so the contract must have one before a detail row
// copies it. A complete key returns at once, without posting the contract.
void TfrmManContratos::AcertaChaveContrato()
{
    TZQuery& q = Contratos();
    const bool semSeq = S(q, "SEQUEN").trimmed().isEmpty(), semFil = S(q, "CODFIL").trimmed().isEmpty();
    if (!semSeq && !semFil)
        return;
    TMarca m(m_escrevendo);
    TEscritaLivre livre(q, {"SEQUEN", "CODFIL"});
    PoeEmEdicao(q);
    if (semSeq)
        Poe(q, "SEQUEN", m_dm->ProximaChaveContrato());
    if (semFil)
        Poe(q, "CODFIL", FilialAtual);
    q.Post();
    // The filter key is updated without refiltering, because a caller may have an item or coverage
    // under edit at this moment.
    m_filtroFil = S(q, "CODFIL");
    m_filtroSeq = S(q, "SEQUEN");
}

void TfrmManContratos::btnIncluiItemClick()
{
    // The grid is read-only when the contract has no product or the window is not in editing mode,
    // so this one test covers both.
    if (GridItens->ReadOnly) {
        MostraMensagem(QStringLiteral("Informe o contrato antes de informar os itens"), Atencao, 1);
        return;
    }
    // The order is needed: the typed cell is flushed, the contract posted and given its key, and
    // the tab refiltered on it. The new row then copies a key that is final.
    GravaEdicaoPendente(this);
    Contratos().CheckBrowseMode();
    AcertaChaveContrato();
    AtualizaCoberturasEAlteracoes(true);
    TMarca m(m_escrevendo);
    Itens().CheckBrowseMode();
    Itens().Append();
    // The key is written right after the append, so the new row belongs to the filtered contract
    // from the start.
    Poe(Itens(), "CODFIL", S(Contratos(), "CODFIL"));
    Poe(Itens(), "SEQUEN", S(Contratos(), "SEQUEN"));
    GridItens->setFocus();
    GridItens->VaiParaCampo(QStringLiteral("REFPRO"));
}

// A row under insertion is cancelled and a posted one deleted. The contract's NUMITE is not
// lowered, so the number of a deleted item is not given out again.
void TfrmManContratos::btnExcluiItemClick()
{
    if (GridItens->ReadOnly || !Itens().Active() || Itens().IsEmpty())
        return;
    TMarca m(m_escrevendo);
    if (Itens().State() == TZDataSetState::dsInsert)
        Itens().Cancel();
    else
        Itens().Delete();
}

void TfrmManContratos::btnIncluiCoberturaClick()
{
    if (GridCoberturas->ReadOnly) {
        MostraMensagem(QStringLiteral("Informe o contrato antes de informar as coberturas"), Atencao, 1);
        return;
    }
    GravaEdicaoPendente(this);
    Contratos().CheckBrowseMode();
    AcertaChaveContrato();
    AtualizaCoberturasEAlteracoes(true);
    TMarca m(m_escrevendo);
    // An open edit in another coverage ends before the new row is appended. The key goes to FILCTT
    // and SEQCTT, the names the coverage filter reads.
    Coberturas().CheckBrowseMode();
    Coberturas().Append();
    Poe(Coberturas(), "FILCTT", S(Contratos(), "CODFIL"));
    Poe(Coberturas(), "SEQCTT", S(Contratos(), "SEQUEN"));
    GridCoberturas->setFocus();
    GridCoberturas->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmManContratos::btnExcluiCoberturaClick()
{
    if (GridCoberturas->ReadOnly || !Coberturas().Active() || Coberturas().IsEmpty())
        return;
    TMarca m(m_escrevendo);
    if (Coberturas().State() == TZDataSetState::dsInsert)
        Coberturas().Cancel();
    else
        Coberturas().Delete();
}

namespace {
// The next number of an item or coverage: the contract's highest + 1, which the contract
// row keeps.
int ProximoNumero(TZQuery& contrato, const char* campo)
{
    // With NUMITE at 3, the contract is posted with 4 and 4 is returned. The posting also takes
    // along any other open change of the contract row.
    const int n = int(contrato.FieldByName(QString::fromLatin1(campo)).AsInteger()) + 1;
    if (contrato.State() == TZDataSetState::dsBrowse)
        contrato.Edit();
    contrato.FieldByName(QString::fromLatin1(campo)).SetValue(n);
    contrato.Post();
    return n;
}

// Removes the current row of a detail: a row not yet posted is dropped.
void RemoveAtual(TZQuery& q)
{
    if (q.State() == TZDataSetState::dsInsert)
        q.Cancel();
    else if (!q.IsEmpty())
        q.Delete();
}
} // namespace

// Ties a service to the current item. The reference, typed or empty, goes through the search
// window, and the result fills the descriptive columns and the key. Choosing the same service
// again keeps the equipment; another one clears it.
void TfrmManContratos::DefineServicoItem(const QString& referencia)
{
    TZQuery& i = Itens();
    TZQuery& c = Contratos();
    TMarca m(m_escrevendo);
    // Typing into an empty grid has no row to write to, so one is created. A row already under
    // insertion is used as it is, even though the list still counts as empty.
    if (i.IsEmpty() && i.State() != TZDataSetState::dsInsert) {
        i.Append();
        Poe(i, "CODFIL", S(c, "CODFIL"));
        Poe(i, "SEQUEN", S(c, "SEQUEN"));
    }
    AcertaChaveContrato();
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(ref, QStringLiteral("E"))) {
        MostraMensagem(QStringLiteral("Serviço não encontrado!"), Atencao, 1);
        // Without a service the item has no meaning, so the row goes away.
        RemoveAtual(i);
        return;
    }
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam);
    TItemGrade item;
    m_dm->LeItemChave(filmat, codmat, codcor, codtam, item);
    PoeEmEdicao(i);
    // Must be computed before the key columns are overwritten further down; afterwards the
    // comparison would hold for any service.
    const bool mesmo = S(i, "FILMAT") == filmat && S(i, "CODMAT") == codmat && i.FieldByName(QStringLiteral("CODCOR")).AsInteger() == codcor
        && i.FieldByName(QStringLiteral("CODTAM")).AsInteger() == codtam;
    TEscritaLivre livre(i, {"ITEDIV", "ITESUB", "DESMAT", "ESPMAT", "FILEQP", "SEQEQP", "NUMSER", "DESEQP", "NUMITE"});
    Poe(i, "ITEDIV", item.itediv);
    Poe(i, "ITESUB", item.itesub);
    Poe(i, "REFPRO", item.refpro);
    // An item shows the product name (nompro) in DESMAT, whereas a coverage shows desmat in the
    // column of that name.
    Poe(i, "DESMAT", item.nompro);
    Poe(i, "ESPMAT", item.espmat);
    if (!mesmo)
        for (const char* campo : {"FILEQP", "SEQEQP", "NUMSER", "CODEQP", "DESEQP"})
            Poe(i, campo, QVariant());
    // Copied again because AcertaChaveContrato may have given the contract its key after the row
    // was created above.
    Poe(i, "CODFIL", S(c, "CODFIL"));
    Poe(i, "SEQUEN", S(c, "SEQUEN"));
    // A number is taken just once: an item whose service is changed keeps its own.
    if (i.FieldByName(QStringLiteral("NUMITE")).IsNull()) {
        const int n = ProximoNumero(c, "NUMITE");
        // ProximoNumero has edited and posted the contract in between, so the item's edit state is
        // ensured again before writing.
        PoeEmEdicao(i);
        Poe(i, "NUMITE", n);
    }
    Poe(i, "FILMAT", filmat);
    Poe(i, "CODMAT", codmat);
    Poe(i, "CODCOR", codcor);
    Poe(i, "CODTAM", codtam);
    Poe(i, "CTTPRO", QStringLiteral("F"));
    Poe(i, "TIPPRO", QStringLiteral("1"));
    i.Post();
}

// Ties an equipment to the current item, which must already have a service. The outcomes are: no
// choice clears the equipment; the same equipment changes nothing; one of another customer is
// refused and cleared; one repeated for the same service is refused; otherwise the columns are
// filled.
void TfrmManContratos::DefineEquipamentoItem(const QString& codigo)
{
    TZQuery& i = Itens();
    TMarca m(m_escrevendo);
    // Tells the equipment search which customer is being edited. The setting is shared, so it is
    // reset both after a normal return and when an exception passes through.
    DefineParceiroSelecionado(cmbFilial->currentData().toString(), EditCodigo->text());
    QString fil = codigo.left(3);
    // Splits branch, slash and sequence. "001/12" gives branch "001" and "12" right-aligned to 10
    // characters; a text of 4 characters or fewer, such as "001/", gives an empty sequence.
    QString seq = codigo.size() > 4 ? PreencheEsquerda(codigo.mid(4).trimmed(), QLatin1Char(' '), 10) : QString();
    TEquipamentoLido eqp;
    bool lido = false;
    bool escolhido = false;
    try {
        escolhido = CriaFrmBusEqui()->LocalizaEquipamento(fil, seq);
        if (escolhido)
            lido = m_dm->LeEquipamento(fil, seq, eqp);
    } catch (...) {
        DefineParceiroSelecionado(QString(), QString());
        throw;
    }
    DefineParceiroSelecionado(QString(), QString());
    PoeEmEdicao(i);
    TEscritaLivre livre(i, {"FILEQP", "SEQEQP", "NUMSER", "DESEQP"});
    const auto limpa = [&i] {
        for (const char* campo : {"CODEQP", "FILEQP", "SEQEQP", "NUMSER", "DESEQP"})
            Poe(i, campo, QVariant());
    };
    // The user may have overwritten CODEQP, so the visible code is rebuilt from the key columns,
    // which have not been touched yet.
    const auto mostraAtual = [&i] {
        const QString f = S(i, "FILEQP");
        Poe(i, "CODEQP", f.isEmpty() ? QVariant() : QVariant(f + QLatin1Char('/') + S(i, "SEQEQP").trimmed()));
    };
    if (!escolhido) {
        // A code typed without a choice does not stay in the cell.
        limpa();
        i.Post();
        return;
    }
    if (S(i, "FILEQP") + S(i, "SEQEQP") == fil + seq) {
        // The same equipment: the item keeps it.
        mostraAtual();
        i.Post();
        return;
    }
    AcertaChaveContrato();
    // AcertaChaveContrato may have posted the contract, so the item's edit state is ensured once
    // more.
    PoeEmEdicao(i);
    if (!lido) {
        mostraAtual();
        i.Post();
        return;
    }
    // Branch and code are joined and compared as text, so the padding counts: EditCodigo holds the
    // customer code as CarregaCliente placed it.
    if (eqp.filcli + eqp.codcli != cmbFilial->currentData().toString() + EditCodigo->text()) {
        MostraMensagem(QStringLiteral("O equipamento informado não pertence ao cliente da Ordem de Serviço."), Aviso, 1);
        limpa();
        i.Post();
        return;
    }
    // The same service with the same equipment in another item of the contract.
    const int atual = i.LinhaAtual();
    const int cFilmat = i.IndiceCampo(QStringLiteral("FILMAT")), cCodmat = i.IndiceCampo(QStringLiteral("CODMAT")),
              cCodcor = i.IndiceCampo(QStringLiteral("CODCOR")), cCodtam = i.IndiceCampo(QStringLiteral("CODTAM")),
              cFileqp = i.IndiceCampo(QStringLiteral("FILEQP")), cSeqeqp = i.IndiceCampo(QStringLiteral("SEQEQP"));
    bool repetido = false;
    // Rows are read by index, which leaves the cursor on the item being edited. Service A with
    // equipment 001/12 in one item blocks the same pair in another; the same equipment under a
    // different service passes.
    for (int l = 0; l < i.RecordCount() && !repetido; ++l) {
        if (l == atual)
            continue;
        const auto v = [&](int col) { return i.ValorLinha(l, col).toString(); };
        repetido = v(cFilmat) == S(i, "FILMAT") && v(cCodmat) == S(i, "CODMAT")
            && i.ValorLinha(l, cCodcor).toInt() == i.FieldByName(QStringLiteral("CODCOR")).AsInteger()
            && i.ValorLinha(l, cCodtam).toInt() == i.FieldByName(QStringLiteral("CODTAM")).AsInteger() && v(cFileqp) == eqp.codfil
            && v(cSeqeqp) == eqp.sequen;
    }
    if (repetido) {
        // An item that had no equipment before is removed as a duplicate. One that had another
        // equipment keeps it and shows its code again.
        if (S(i, "FILEQP").isEmpty())
            RemoveAtual(i);
        else {
            mostraAtual();
            i.Post();
        }
        MostraMensagem(SeparadorErrosContrato + QStringLiteral("Este equipamento já foi informado para este Item."), Erro, 0);
        return;
    }
    // The visible code has the sequence trimmed, while SEQEQP keeps the padded form used as key.
    // For the sequence "12" the cell shows "001/12".
    Poe(i, "CODEQP", eqp.codfil + QLatin1Char('/') + eqp.sequen.trimmed());
    Poe(i, "FILEQP", eqp.codfil);
    Poe(i, "SEQEQP", eqp.sequen);
    Poe(i, "NUMSER", eqp.numser);
    Poe(i, "DESEQP", eqp.deseqp);
    i.Post();
}

// Ties a coverage to the current row, with the same flow as DefineServicoItem plus a check for
// duplicates. The product key is not written until all checks have passed, which is what allows
// volta to restore the earlier reference.
void TfrmManContratos::DefineCobertura(const QString& referencia)
{
    TZQuery& v = Coberturas();
    TZQuery& c = Contratos();
    TMarca m(m_escrevendo);
    if (v.IsEmpty() && v.State() != TZDataSetState::dsInsert)
        v.Append();
    AcertaChaveContrato();
    PoeEmEdicao(v);
    Poe(v, "FILCTT", S(c, "CODFIL"));
    Poe(v, "SEQCTT", S(c, "SEQUEN"));
    // What the row held before: a stored coverage retyped keeps its row.
    const bool tinhaItem = !S(v, "FILMAT").isEmpty();
    // Undoes a refused entry. A row that had no product is removed; otherwise the reference is
    // read again from the key still in the row and replaces the typed text.
    const auto volta = [&] {
        if (!tinhaItem) {
            RemoveAtual(v);
            return;
        }
        TItemGrade antes;
        m_dm->LeItemChave(S(v, "FILMAT"), S(v, "CODMAT"), int(v.FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                          int(v.FieldByName(QStringLiteral("CODTAM")).AsInteger()), antes);
        Poe(v, "REFPRO", antes.refpro);
        v.Post();
    };
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(ref, QStringLiteral("B"))) {
        MostraMensagem(QStringLiteral("Cobertura não encontrada!"), Atencao, 1);
        volta();
        return;
    }
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam);
    const int atual = v.LinhaAtual();
    const int cF = v.IndiceCampo(QStringLiteral("FILMAT")), cC = v.IndiceCampo(QStringLiteral("CODMAT")),
              cO = v.IndiceCampo(QStringLiteral("CODCOR")), cT = v.IndiceCampo(QStringLiteral("CODTAM"));
    // Compares the full product key, colour and size included, so the same product in another size
    // counts as a different coverage. The row being edited is left out, or retyping its own
    // reference would be refused.
    for (int l = 0; l < v.RecordCount(); ++l) {
        if (l == atual)
            continue;
        if (v.ValorLinha(l, cF).toString() == filmat && v.ValorLinha(l, cC).toString() == codmat
            && v.ValorLinha(l, cO).toInt() == codcor && v.ValorLinha(l, cT).toInt() == codtam) {
            MostraMensagem(QStringLiteral("Cobertura já informada para este contrato!"), Erro, 1);
            volta();
            return;
        }
    }
    TItemGrade item;
    m_dm->LeItemChave(filmat, codmat, codcor, codtam, item);
    if (v.FieldByName(QStringLiteral("NUMITE")).IsNull()) {
        // Coverages are numbered from the contract's NUMCOB, separately from the items in NUMITE.
        const int n = ProximoNumero(c, "NUMCOB");
        PoeEmEdicao(v);
        TEscritaLivre livre(v, {"NUMITE"});
        Poe(v, "NUMITE", n);
    }
    TEscritaLivre livre(v, {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB"});
    Poe(v, "FILMAT", filmat);
    Poe(v, "CODMAT", codmat);
    Poe(v, "CODCOR", codcor);
    Poe(v, "CODTAM", codtam);
    Poe(v, "REFPRO", item.refpro);
    Poe(v, "DESMAT", item.desmat);
    Poe(v, "ESPMAT", item.espmat);
    Poe(v, "ITEDIV", item.itediv);
    Poe(v, "ITESUB", item.itesub);
    v.Post();
}

// Returns the numbers of the contract's items where the visible code or either half of the
// equipment key is blank. It looks at the rows the list currently exposes, so the caller has to
// lift the item filter first; the cursor is not moved.
QList<int> TfrmManContratos::ItensSemEquipamento(const QString& codfil, const QString& sequen)
{
    QList<int> r;
    TZQuery& i = Itens();
    const int cF = i.IndiceCampo(QStringLiteral("CODFIL")), cS = i.IndiceCampo(QStringLiteral("SEQUEN")),
              cE = i.IndiceCampo(QStringLiteral("FILEQP")), cQ = i.IndiceCampo(QStringLiteral("SEQEQP")),
              cC = i.IndiceCampo(QStringLiteral("CODEQP")), cN = i.IndiceCampo(QStringLiteral("NUMITE"));
    for (int l = 0; l < i.RecordCount(); ++l)
        if (i.ValorLinha(l, cF).toString() == codfil && i.ValorLinha(l, cS).toString() == sequen
            && (i.ValorLinha(l, cC).toString().trimmed().isEmpty() || i.ValorLinha(l, cE).toString().trimmed().isEmpty()
                || i.ValorLinha(l, cQ).toString().trimmed().isEmpty()))
            r << i.ValorLinha(l, cN).toInt();
    return r;
}

// Validates every contract, completes missing values and then writes the three lists through the
// data module. Returns false when the list is closed or a contract has errors. A failed write is
// reported here and leaves as EAbort, which the callers catch without a second message.
bool TfrmManContratos::Grava()
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return false;
    TMarca m(m_escrevendo);
    q.DisableControls();
    // Re-enables the controls on every exit, the exceptions included.
    struct TReativa {
        TZQuery& q;
        ~TReativa() { q.EnableControls(); }
    } reativa{q};
    // Open edits have to enter the caches before anything is checked, or they would be neither
    // validated nor written.
    q.CheckBrowseMode();
    Itens().CheckBrowseMode();
    Coberturas().CheckBrowseMode();
    // A coverage row left without a product carries nothing: it is not written.
    {
        TZQuery& v = Coberturas();
        // The filter is lifted to reach the coverages of all contracts, not just the current one.
        // The walk runs backwards because deleting moves the rows that follow.
        v.SetFiltered(false);
        for (int l = v.RecordCount() - 1; l >= 0; --l) {
            v.SetRecNo(l + 1);
            if (S(v, "FILMAT").trimmed().isEmpty())
                v.Delete();
        }
        v.SetFiltered(true);
    }
    // Gives gapless line numbers before the check, since NRLINHA identifies the contract for the
    // validation and for the way back to the user's row.
    Renumera();
    // The walk below moves the cursor with the scroll events held back: the row the user was
    // on is found again by its line number, and its tabs follow it, whatever the outcome.
    const QVariant linhaAtual = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("NRLINHA")).Value();
    // Falls back to the first contract when there was no row or its number is not found. The tabs
    // and the read-only states are refreshed by hand, because the scroll handler is held back by
    // the mark.
    const auto voltaLinha = [this, &q, &linhaAtual] {
        if (linhaAtual.isNull() || !q.Locate(QStringLiteral("NRLINHA"), linhaAtual))
            q.First();
        AtualizaCoberturasEAlteracoes(true);
        LiberaColunasEditaveis();
    };
    QString erros;
    bool aviso = false, autorizado = false;
    // The walk may fill columns the user cannot change, such as PRIVEN on a billed contract.
    TEscritaLivre livre(q, {"CONTRA", "SEQUEN", "FILUSU", "CODUSU", "CODFIL", "FILCLI", "CODCLI", "CTTPRO", "COMISS", "PRIVEN"});
    // The walk does not move the filter key from contract to contract, so with the filter on,
    // ItensSemEquipamento would miss the items of the other contracts.
    Itens().SetFiltered(false);
    for (q.First(); !q.Eof(); q.Next()) {
        TContratoValidado c;
        c.nrlinha = int(q.FieldByName(QStringLiteral("NRLINHA")).AsInteger());
        c.contra = S(q, "CONTRA");
        c.flgest = S(q, "FLGEST");
        c.produto = !S(q, "FILMAT").isEmpty() && !S(q, "CODMAT").isEmpty() && !S(q, "REFPRO").trimmed().isEmpty();
        // A null date becomes an invalid QDateTime, which keeps a missing date apart from a real
        // one.
        const auto dt = [&q](const char* campo) {
            TZField& f = q.FieldByName(QString::fromLatin1(campo));
            return f.IsNull() ? QDateTime() : f.AsDateTime();
        };
        // Passes the raw value on, so that the validation can tell an empty number from 0.
        const auto v = [&q](const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).Value(); };
        c.datini = dt("DATINI");
        c.datfim = dt("DATFIM");
        c.priven = dt("PRIVEN");
        c.vlrmes = v("VLRMES");
        c.period = v("PERIOD");
        c.carenc = v("CARENC");
        c.qtdlan = v("QTDLAN");
        c.partot = v("PARTOT");
        c.comiss = v("COMISS");
        c.tipctt = S(q, "TIPCTT");
        c.filreg = S(q, "FILREG");
        c.seqreg = S(q, "SEQREG");
        c.itensSemEquipamento = ItensSemEquipamento(S(q, "CODFIL"), S(q, "SEQUEN"));
        // The same erros text goes through all contracts, so the problems of the whole list are
        // shown in one message after the walk.
        const TResultadoValidacao r = ValidaContrato(c, erros);
        aviso = aviso || r.avisoComissao;
        // Edit is entered just when there is something to write. A contract that needs no
        // completion is left in browse state and does not become a pending update.
        const auto preenche = [&q](const char* campo, const QVariant& valor) {
            if (q.State() == TZDataSetState::dsBrowse)
                q.Edit();
            Poe(q, campo, valor);
        };
        if (r.preencheVencimento && c.datini.isValid())
            preenche("PRIVEN", c.datini);
        // A commission that is already 0 is not written again, which avoids marking the contract
        // as changed.
        if (r.zeraComissao && (q.FieldByName(QStringLiteral("COMISS")).IsNull() || q.FieldByName(QStringLiteral("COMISS")).AsFloat() != 0))
            preenche("COMISS", 0);
        // A cancellation: a supervisor's consent, asked once per save.
        if (c.flgest == QLatin1String("C") && m_dm->StatusAnterior(S(q, "CODFIL"), S(q, "SEQUEN")) == QLatin1String("R")
            && !autorizado) {
            // Reached when the stored status is "R" and the new one is "C"; a contract not stored
            // yet has an empty status and does not ask. Return value 0 means consent, which then
            // holds for the other cancellations of this save.
            QString filial = FilialUsuario, codigo = CodigoUsuario;
            if (AutorizaPermissao(filial, codigo, 53, true) == 0)
                autorizado = true;
            else {
                erros += SeparadorErrosContrato + QStringLiteral("Cancelamento não autorizado!");
                if (q.State() != TZDataSetState::dsBrowse)
                    q.Post();
                // A refusal ends the walk, so the remaining contracts are not validated. The added
                // error text makes the method stop before anything is written.
                q.Last();
                break;
            }
        }
        // All contracts in the window belong to the loaded customer, so a row with another or an
        // empty customer key is corrected.
        if (S(q, "FILCLI") != m_filcli || S(q, "CODCLI") != m_codcli) {
            preenche("FILCLI", m_filcli);
            preenche("CODCLI", m_codcli);
        }
        if (S(q, "SEQUEN").trimmed().isEmpty())
            preenche("SEQUEN", m_dm->ProximaChaveContrato());
        if (S(q, "CODFIL").trimmed().isEmpty())
            preenche("CODFIL", FilialAtual);
        if (S(q, "CTTPRO").trimmed().isEmpty())
            preenche("CTTPRO", QStringLiteral("T"));
        // The row is posted before Next, so the completed values are in the cache when the cursor
        // moves on.
        if (q.State() != TZDataSetState::dsBrowse)
            q.Post();
    }
    Itens().SetFiltered(true);
    // Done before the messages, so the user sees the same contract as before behind them.
    voltaLinha();
    if (!erros.isEmpty()) {
        MostraMensagem(TextoErrosContrato(erros), Erro, 0);
        return false;
    }
    if (aviso)
        MostraMensagem(QStringLiteral("Os contratos com comissão serão faturados diretamente para o cliente do registro."), Aviso, 2);
    // The lists are handed over unfiltered because the save covers the details of all contracts.
    // The filters return on both the success and the failure path.
    for (TZQuery* d : {&Itens(), &Coberturas(), &Alteracoes()})
        d->SetFiltered(false);
    try {
        m_dm->Grava();
    } catch (const Exception& e) {
        for (TZQuery* d : {&Itens(), &Coberturas(), &Alteracoes()})
            d->SetFiltered(true);
        voltaLinha();
        // The message is shown here just when the standard treatment reports that it did not deal
        // with the error.
        if (!TratamentoErroAtualizacaoPadrao())
            MostraMensagem(e.Message(), Erro, 0);
        throw EAbort();
    }
    for (TZQuery* d : {&Itens(), &Coberturas(), &Alteracoes()})
        d->SetFiltered(true);
    return true;
}

void TfrmManContratos::btOKClick()
{
    if (!m_editando)
        return;
    // What is being typed (and the look-up its cell runs on leaving) goes in first.
    GravaEdicaoPendente(this);
    bool gravou = false;
    try {
        // EAbort is swallowed because Grava has already informed the user; other exceptions are
        // shown here. In both cases gravou stays false, and the window remains in editing mode
        // with the changes still pending.
        gravou = Grava();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), Erro, 0);
    }
    if (!gravou) {
        GridContratos->setFocus();
        return;
    }
    VoltaPesquisa();
    EditCodigo->setFocus();
    EditCodigo->selectAll();
}

// Returns to search mode and closes the lists, dropping anything not saved. It must therefore
// follow a successful save or a confirmed undo. The typed code is left for the caller: OK selects
// it, undo clears it.
void TfrmManContratos::VoltaPesquisa()
{
    HabilitaEdicao(false);
    HabilitaBotoes(false);
    m_dm->Fecha();
    m_filcli.clear();
    m_codcli.clear();
    edNome->clear();
    edSobrenome->clear();
    mmHistorico->clear();
}

// Looks at two places: changes already posted to the caches, and the open edit of a row that has
// not been posted yet.
bool TfrmManContratos::TemAlteracoes() const
{
    TZQuery& q = Contratos();
    if (!q.Active())
        return false;
    if (q.State() != TZDataSetState::dsBrowse && q.Modified())
        return true;
    for (TZQuery* d : {&Contratos(), &Itens(), &Coberturas()})
        if (d->Active() && (d->UpdatesPending() || (d->State() != TZDataSetState::dsBrowse && d->Modified())))
            return true;
    return false;
}

// The details are undone before the contracts. In each list the open edit is cancelled first,
// because CancelUpdates deals with the changes already in the cache.
void TfrmManContratos::DesfazAlteracoes()
{
    TMarca m(m_escrevendo);
    for (TZQuery* d : {&Coberturas(), &Itens(), &Contratos()})
        if (d->Active()) {
            if (d->State() != TZDataSetState::dsBrowse)
                d->Cancel();
            d->CancelUpdates();
        }
    Renumera();
}

void TfrmManContratos::btDesfazClick()
{
    if (!m_editando)
        return;
    // The question appears when there is something to lose, and any answer other than yes keeps
    // the edit going.
    if (TemAlteracoes()
        && MostraMensagem(QStringLiteral("Foram alterados dados dos Contratos. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    DesfazAlteracoes();
    VoltaPesquisa();
    EditCodigo->clear();
    // Index -1 leaves no branch selected, so the user has to choose one for the next customer.
    cmbFilial->setCurrentIndex(-1);
    cmbFilial->setFocus();
}

// Cancel keeps the window open, and yes saves and closes only if the save succeeds. With no, the
// closing goes on and Fecha discards the changes.
void TfrmManContratos::closeEvent(QCloseEvent* e)
{
    if (m_editando && TemAlteracoes()) {
        const int r = MostraMensagem(QStringLiteral("Foram alterados dados do Contrato. Deseja gravar as alterações antes de sair da tela?"),
                                     Aviso, 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            // Brings the cell still being typed into the row, so that it is part of the save.
            GravaEdicaoPendente(this);
            bool gravou = false;
            try {
                gravou = Grava();
            } catch (const EAbort&) {
            } catch (const Exception& x) {
                MostraMensagem(x.Message(), Erro, 0);
            }
            if (!gravou) {
                e->ignore();
                return;
            }
        }
    }
    Timer->stop();
    m_dm->Fecha();
    QWidget::closeEvent(e);
}
