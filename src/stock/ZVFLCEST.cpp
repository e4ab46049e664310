/*
 * Edits a batch of stock entries, exits and transfers in a grid over the query Lancamento, whose
 * rows stay pending until Grava checks and writes them together. Changes arrive by two routes:
 * field OnChange handlers lead to GradeFieldChanged (amounts, document, lot), and the grid's model
 * leads to EditorAlterado (lists and reference). Both fill the row's dependent fields, while
 * m_suspenso and m_gravando mute the first route when the code itself writes. Grava runs the row
 * checks, the stock check and PassoGravacao, which also builds the receiving half of each transfer
 * in Transferencia, and then the database write.
 */
#include "ZVFLCEST.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDLCEST.h"
#include "ZVFLCCOM.h"
#include "ZVFLCGRA.h"
#include "ZVFLCLOT.h"
#include "ZVFLCNOT.h"
#include "ZVFRELAT.h"
#include "ZVRLCEST.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUFNGEREstoque.h"
#include "ZVULCEST.h"
#include "ZVUManutencaoProduto.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUUsuarios.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmLcto", [](QWidget* pai) { return new TFrmLcto(pai); });

namespace {
// Background of the cells the user has to fill in; ColoreCelula gives locked cells the button
// colour instead.
const QColor kObrigatorio(0xFF, 0xFF, 0xE1); // clInfoBk
// A function and not a constant, because the palette belongs to the running application and is not
// there yet when static objects are built.
QColor FaceBotao() { return QApplication::palette().color(QPalette::Button); }

QString S(const char* t) { return QString::fromUtf8(t); }

// Permission numbers count from 1 and the list from 0, so Permissao(170) reads element 169. A
// number outside the list counts as not granted.
bool Permissao(int n) { return n >= 1 && n <= int(PermissoesSessao.size()) && PermissoesSessao[n - 1]; }

// The reactions of the row's fields are off while alive (nested).
struct Suspende {
    // A counter and not a flag, so that an inner block does not switch the reactions back on too
    // early: LancamentoNewRecord raises it to 1, MotivoCloseUp inside it to 2 and back to 1, and
    // the fields react again only at 0.
    int& contador;
    explicit Suspende(int& c) : contador(c) { ++contador; }
    ~Suspende() { --contador; }
};

// The items (texts) and codes of a combo filled from a domain list.
void CopiaLista(const QComboBox* origem, TZEditorColuna& editor)
{
    // The two lists run in parallel: position i holds the text in itens and its code in valores.
    // NomeDaLista relies on this when it finds a code in one and reads the name from the other.
    editor.itens.clear();
    editor.valores.clear();
    for (int i = 0; i < origem->count(); ++i) {
        editor.itens << origem->itemText(i);
        editor.valores << origem->itemData(i).toString();
    }
}

// An empty string stands for "nothing chosen", and callers test for that.
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
// The description of a combo item, without the inactive suffix.
QString Descricao(const QComboBox* c)
{
    QString t = c->currentIndex() < 0 ? QString() : c->currentText();
    return t.remove(QStringLiteral(" --> Desativado"));
}
// Finds the name that belongs to a code in a column's own list. A column without an editor or a
// code that is not listed gives an empty name, which callers treat as "not found".
QString NomeDaLista(const TZEditorColuna* e, const QString& codigo)
{
    if (!e)
        return QString();
    const int i = e->valores.indexOf(codigo.trimmed());
    return i < 0 ? QString() : QString(e->itens.value(i)).remove(QStringLiteral(" --> Desativado"));
}

// The grade search, also over basic references and EAN codes; closed afterwards.
bool BuscaGrade(QString& referencia)
{
    // referencia goes in as the text to look for and comes back as the choice. An exception also
    // passes through Cancela before it travels on, so the search does not stay open behind the
    // error.
    TfrmAchaGra* busca = CriaFrmAchaGra();
    bool escolheu = false;
    try {
        escolheu = busca->LocalizaGrade(referencia, QString(), true);
    } catch (...) {
        busca->Cancela();
        throw;
    }
    busca->Cancela();
    return escolheu;
}

QComboBox* NovaLista(QWidget* pai, const char* nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}
} // namespace

// A module from the caller is used as it is and must outlive the window; otherwise one is created
// as a child and goes with it. MontaTela has to come before VinculaEventos, which connects the
// widgets it creates.
TFrmLcto::TFrmLcto(QWidget* pai, TdmLcto* dm) : QWidget(pai), m_dm(dm ? dm : new TdmLcto(this))
{
    setObjectName(QStringLiteral("FrmLcto"));
    setWindowTitle(S("Lançamentos Avulsos no Estoque"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_documento.clear();
    MontaTela();
    VinculaEventos();
}

TFrmLcto::~TFrmLcto()
{
    // The grid lets go of the batch, and the batch of this window's handlers, before a data
    // module given by the caller outlives the window.
    Grade->SetDataSet(nullptr);
    // The handlers capture this window, so one left on a query that lives longer would call into a
    // destroyed object.
    for (TZQuery* q : {m_dm->Lancamento, m_dm->Transferencia}) {
        q->OnNewRecord = q->AfterInsert = q->AfterPost = q->BeforeInsert = q->BeforeEdit = q->AfterDelete =
            q->AfterCancel = q->AfterScroll = nullptr;
        q->OnErrorAtualizacao = nullptr;
        for (int i = 0; i < q->FieldCount(); ++i)
            q->Fields(i).OnChange = nullptr;
    }
}

TZQuery* TFrmLcto::Lancamento() const { return m_dm->Lancamento; }

void TFrmLcto::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    auto* barra = new QHBoxLayout;
    btBuscaVen = botao("btBuscaVen", S("Busca &Venda"), S("Buscar por notas emitidas. Via teclado use F4"));
    btBuscaCom = botao("btBuscaCom", S("Busca &Compra"), S("Buscar por notas de compra. Via teclado use F5"));
    btDesfaz = botao("btDesfaz", S("&Desfaz"), S("Cancelar a operação. Via teclado use Esc"));
    btOk = botao("btOk", S("O&K"), S("Confirma o lançamento. Via teclado use F12"));
    mnLanEst = new QMenu(this);
    mnLanEst->setObjectName(QStringLiteral("mnLanEst"));
    // Salva and SalvaImprime behave as a pair of which one is checked. Nothing in Qt links them,
    // so each click handler sets both marks itself.
    Salva = mnLanEst->addAction(QStringLiteral("Salva"));
    Salva->setObjectName(QStringLiteral("Salva"));
    Salva->setCheckable(true);
    Salva->setChecked(true);
    pmImprime = new TRBPopupMenu(this);
    pmImprime->setObjectName(QStringLiteral("pmImprime"));
    pmImprime->setTitle(QStringLiteral("Salva e Imprime"));
    pmImprime->RBIniVar = QStringLiteral("LanEst");
    // Imprime passes this first entry to ObtemCaminhoRelatorio to find the report, so the entry
    // must stay first in the list.
    pmImprime->RBList = {QStringLiteral("SalvaImprime=LANEST")};
    SalvaImprime = mnLanEst->addMenu(pmImprime);
    SalvaImprime->setObjectName(QStringLiteral("SalvaImprime"));
    SalvaImprime->setCheckable(true);
    Padrao = pmImprime->addAction(S("Padrão"));
    Padrao->setObjectName(QStringLiteral("Padrao"));
    btOk->setMenu(mnLanEst);
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btBuscaVen, btBuscaCom, btDesfaz, btOk})
        barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);

    gbPadrao = new QGroupBox(S("Dados padrão"), this);
    gbPadrao->setObjectName(QStringLiteral("gbPadrao"));
    auto* g = new QGridLayout(gbPadrao);
    cbFilDef = NovaLista(gbPadrao, "cbFilDef");
    cbMotDef = NovaLista(gbPadrao, "cbMotDef");
    cbMdeDef = NovaLista(gbPadrao, "cbMdeDef");
    cbMpaDef = NovaLista(gbPadrao, "cbMpaDef");
    cbResOriDef = NovaLista(gbPadrao, "cbResOriDef");
    cbResDesDef = NovaLista(gbPadrao, "cbResDesDef");
    const std::pair<const char*, QComboBox*> padroes[] = {
        {"Filial:", cbFilDef},           {"Motivo:", cbMotDef},           {"Movimentar de:", cbMdeDef},
        {"Movimentar para:", cbMpaDef}, {"Responsável origem:", cbResOriDef}, {"Responsável destino:", cbResDesDef}};
    int k = 0;
    for (const auto& [rotulo, combo] : padroes) {
        // Three label and field pairs per row. The fifth pair has k = 4: row 4 / 3 = 1, label in
        // column (4 % 3) * 2 = 2 and combo in column 3.
        g->addWidget(new QLabel(S(rotulo), gbPadrao), k / 3, (k % 3) * 2);
        g->addWidget(combo, k / 3, (k % 3) * 2 + 1);
        ++k;
    }
    raiz->addWidget(gbPadrao);

    auto* meio = new QHBoxLayout;
    Grade = new TZGrade(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->SetDataSet(m_dm->Lancamento);
    Grade->SetSelected({S("SINAL\t2\t\tT"), S("CODFIL\t12\tFilial\tF"), S("TIPLAN\t25\tMotivo\tF"),
                        S("REFERENCIA\t20\tReferência\tF"), S("VLRUNT\t10\tValor~Unitário\tF"),
                        S("QTDDIG\t10\tQuantidade\tF"), S("DOCUME\t17\tDocumento\tF"),
                        S("VLRDIG\t11\tValor Total do~Lançamento\tF"), S("OBSERV\t10\tComplemento\tF"),
                        S("NUMEXT\t20\tNúmero~Externo\tF"), S("DESMAT\t30\tDescrição\tT"),
                        S("ESPMAT\t30\tEspecificação\tT"), S("ITEDIV\t20\tDivisão\tT"), S("ITESUB\t20\tSubdivisão\tT"),
                        S("NUMLOT\t15\tNúmero do Lote\tF"), S("LOT_NOMFOR\t15\tNome do Fornecedor\tT"),
                        S("LOT_ULTNOM\t15\tÚltimo Nome do Fornecedor\tT"), S("CODMUL\t20\tDe\tF\tMovimentar"),
                        S("CODMULPARA\t18\tPara\tF\tMovimentar"), S("USUDES\t15\tResponsável~Destino\tF"),
                        S("USUORI\t15\tResponsável~Origem\tF")});
    Grade->SetColunasFixas(1);
    meio->addWidget(Grade, 1);
    auto* lateral = new QVBoxLayout;
    btInsereRefVen = botao("btInsereRefVen", QStringLiteral("Inclui"), S("Insere um novo item"));
    btApagaRefVen = botao("btApagaRefVen", QStringLiteral("Exclui"), S("Exclui o item selecionado"));
    btParticionar = botao("btParticionar", QStringLiteral("Particiona"), S("Particiona o item selecionado"));
    tbSaldo = botao("tbSaldo", QStringLiteral("Saldo"), S("Verifica saldo do produto"));
    for (QToolButton* b : {btInsereRefVen, btApagaRefVen, btParticionar, tbSaldo})
        lateral->addWidget(b);
    lateral->addStretch();
    meio->addLayout(lateral);
    raiz->addLayout(meio, 1);

    auto* painel = new QGridLayout;
    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    // These two titles are kept as members because AtualizaPainelProduto replaces them with the
    // names the product itself gives to its divisions.
    lbTituloDivisao = rotulo("lbTituloDivisao", S("Divisão"));
    lbTituloSubdivisao = rotulo("lbTituloSubdivisao", S("Subdivisão"));
    painel->addWidget(rotulo("lbTituloDescricao", S("Descrição")), 0, 0);
    painel->addWidget(rotulo("lbTituloEspecificacao", S("Especificação")), 0, 1);
    painel->addWidget(lbTituloDivisao, 0, 2);
    painel->addWidget(lbTituloSubdivisao, 0, 3);
    painel->addWidget(rotulo("lbTituloFilial", S("Filial")), 0, 4);
    painel->addWidget(rotulo("lbTituloCodigo", S("Código")), 0, 5);
    lbDescricao = rotulo("lbDescricao", QString());
    lbEspecificacao = rotulo("lbEspecificacao", QString());
    lbDivisao = rotulo("lbDivisao", QString());
    lbSubdivisao = rotulo("lbSubdivisao", QString());
    lbFilial = rotulo("lbFilial", QString());
    lbCodigo = rotulo("lbCodigo", QString());
    int c = 0;
    for (QLabel* l : {lbDescricao, lbEspecificacao, lbDivisao, lbSubdivisao, lbFilial, lbCodigo})
        painel->addWidget(l, 1, c++);
    painel->addWidget(rotulo("lbData", S("Data de Lançamento:")), 0, 6);
    DataLcto = new QDateTimeEdit(this);
    DataLcto->setObjectName(QStringLiteral("DataLcto"));
    DataLcto->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    painel->addWidget(DataLcto, 1, 6);
    raiz->addLayout(painel);
    resize(1000, 600);
}

void TFrmLcto::VinculaEventos()
{
    connect(btBuscaVen, &QToolButton::clicked, this, [this] { btBuscaVenClick(); });
    connect(btBuscaCom, &QToolButton::clicked, this, [this] { btBuscaComClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(Salva, &QAction::triggered, this, [this] { SalvaClick(); });
    connect(Padrao, &QAction::triggered, this, [this] { PadraoClick(); });
    pmImprime->OnRBEventItem = [this](QAction* item) { mnLanEstRBEventItem(item); };
    connect(btInsereRefVen, &QToolButton::clicked, this, [this] { btInsereRefVenClick(); });
    connect(btApagaRefVen, &QToolButton::clicked, this, [this] { btApagaRefVenClick(); });
    connect(btParticionar, &QToolButton::clicked, this, [this] { btParticionarClick(); });
    connect(tbSaldo, &QToolButton::clicked, this, [this] { tbSaldoClick(); });
    // activated fires when the user picks an item, not when code calls setCurrentIndex. That is
    // why PreencheListas calls cbMotDefCloseUp itself after clearing the combos.
    connect(cbMotDef, qOverload<int>(&QComboBox::activated), this, [this](int) { cbMotDefCloseUp(); });
    // F4, F5 and F12 wherever the focus is in the window: they come before the control's own
    // use of the key (a list opens its items with F4), in a cell's editor too.
    const auto tecla = [this](Qt::Key k, QToolButton* botao, void (TFrmLcto::*acao)()) {
        auto* atalho = new QShortcut(QKeySequence(k), this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, [this, botao, acao] {
            // The shortcut calls the method directly and not through a click, so the button's
            // enabled state has to be tested here. F12 with nothing pending therefore does
            // nothing.
            if (botao->isEnabled())
                (this->*acao)();
        });
    };
    tecla(Qt::Key_F4, btBuscaVen, &TFrmLcto::btBuscaVenClick);
    tecla(Qt::Key_F5, btBuscaCom, &TFrmLcto::btBuscaComClick);
    tecla(Qt::Key_F12, btOk, &TFrmLcto::btOkClick);

    TZQuery* q = m_dm->Lancamento;
    q->OnNewRecord = [this](TZQuery&) { LancamentoNewRecord(); };
    q->AfterInsert = [this](TZQuery&) { LancamentoAfterInsert(); };
    q->AfterPost = [this](TZQuery&) { LancamentoAfterPost(); };
    // The buttons are switched on directly, not through AtualizaPendencia, because a Before event
    // comes ahead of the state change which that method looks at.
    q->BeforeInsert = q->BeforeEdit = [this](TZQuery&) {
        btDesfaz->setEnabled(true);
        btOk->setEnabled(true);
    };
    q->AfterDelete = q->AfterCancel = [this](TZQuery&) { AtualizaPendencia(); };
    q->AfterScroll = [this](TZQuery&) { GradeCellChanged(); };
    // Both queries report a failed write to the same place. TrataErroGravacao notes that it has
    // run, so Grava does not explain the same error twice.
    q->OnErrorAtualizacao = m_dm->Transferencia->OnErrorAtualizacao = [this](TZQuery& ds, const Exception& e) {
        TrataErroGravacao(ds, e);
    };
    Grade->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { ColoreCelula(campo, a); };
    // Answers yes for the user, so a row deleted from the grid goes without a question. Until the
    // batch is saved the deletion is just a pending change.
    Grade->OnConfirmaExclusao = [](TZGrade&) { return true; };
    // The model reports the field's index. The name is put in capitals because EditorAlterado
    // compares it with capital names.
    connect(Grade->Modelo(), &TZDataSetModel::CelulaAlterada, this,
            [this](int campo) { EditorAlterado(m_dm->Lancamento->Fields(campo).FieldName().toUpper()); });
    // Moving between columns of one row does not scroll the query, so AfterScroll alone would miss
    // it, and GradeCellChanged depends on the selected column.
    connect(Grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { GradeCellChanged(); });

    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) { ReferenciaCustomDlg(); };
    Grade->DefineEditorColuna(QStringLiteral("REFERENCIA"), referencia);
    TZEditorColuna lote;
    lote.tipo = TZEditorColuna::ecReticencias;
    lote.aoClicar = [this](TZGrade&) { DBNUMLOTCustomDlg(); };
    Grade->DefineEditorColuna(QStringLiteral("NUMLOT"), lote);
    TZEditorColuna complemento;
    complemento.tipo = TZEditorColuna::ecReticencias;
    complemento.aoClicar = [this](TZGrade&) {
        // The complement is typed in an editor window of its own.
        QDialog d(this);
        d.setObjectName(QStringLiteral("frmComplemento"));
        d.setWindowTitle(QStringLiteral("Complemento"));
        auto* l = new QVBoxLayout(&d);
        auto* texto = new QPlainTextEdit(&d);
        texto->setPlainText(m_dm->Lancamento->FieldByName(QStringLiteral("OBSERV")).AsString());
        auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        l->addWidget(texto);
        l->addWidget(botoes);
        // Cancel leaves the complement as it was. An emptied text that is accepted becomes null,
        // through Escreve.
        if (d.exec() == QDialog::Accepted)
            Escreve(QStringLiteral("OBSERV"), texto->toPlainText());
    };
    Grade->DefineEditorColuna(QStringLiteral("OBSERV"), complemento);
    // Entries and exits show their pictures; a transfer row ('*') shows the character.
    TZEditorColuna sinal;
    sinal.tipo = TZEditorColuna::ecFigura;
    sinal.textoSemFigura = true;
    // The picture is asked for by row number while the grid paints, so the sign is read from that
    // row and not from the query's current record. A result of -1 means no picture, and
    // textoSemFigura then lets the character through.
    sinal.figuraLinha = [this](int linha) {
        const QString s = m_dm->Lancamento->ValorLinha(linha, m_dm->Lancamento->IndiceCampo(QStringLiteral("SINAL")))
                              .toString()
                              .trimmed();
        return s == QLatin1String("+") ? 84 : s == QLatin1String("-") ? 85 : -1;
    };
    Grade->DefineEditorColuna(QStringLiteral("SINAL"), sinal);
}

// ---------------------------------------------------------------- showing and closing

void TFrmLcto::showEvent(QShowEvent* e)
{
    // The MDI link is tried on each show, because the window may have no subwindow around it when
    // it is built. FormShow runs for the first show alone, since a second run would open the batch
    // again over rows being typed.
    QWidget::showEvent(e);
    LigaAtivacaoMdi();
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

// A change of parent is the moment when the window is put into a subwindow, so the link to the MDI
// area is tried here as well.
bool TFrmLcto::event(QEvent* e)
{
    if (e->type() == QEvent::ParentChange)
        LigaAtivacaoMdi();
    return QWidget::event(e);
}

void TFrmLcto::LigaAtivacaoMdi()
{
    // Gives up quietly while the window is not inside an MDI area. The comparison with m_subJanela
    // prevents a second connection to the same area, which would run the activation code twice for
    // one event.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || sub == m_subJanela || !sub->mdiArea())
        return;
    m_subJanela = sub;
    m_outraSubJanelaAtiva = false;
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* s) { SubJanelaAtivada(s); });
}

void TFrmLcto::SubJanelaAtivada(QMdiSubWindow* sub)
{
    // No active subwindow only means a box or another application is in front.
    if (!sub || !m_mostrada)
        return;
    // Remembers that the user really went to another subwindow. On the way back FormActivate sets
    // the entry date to today again; coming back from a message box does not, so a date typed by
    // the user survives it.
    if (sub != m_subJanela) {
        m_outraSubJanelaAtiva = true;
        return;
    }
    if (m_outraSubJanelaAtiva)
        FormActivate();
    m_outraSubJanelaAtiva = false;
}

void TFrmLcto::FormShow()
{
    try {
        // The batch is opened first because the lines below look its fields up by name to lock
        // them and attach their handlers. PreencheListas comes after PreparaGrade, which unlocks
        // the editable columns, so that its lock on the branch of a fixed user stays in force.
        m_dm->AbreLancamento();
        for (const char* campo : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "LOT_NOMFOR", "LOT_ULTNOM"})
            m_dm->Lancamento->FieldByName(QString::fromLatin1(campo)).ReadOnly = true;
        TZQuery* q = m_dm->Lancamento;
        for (const char* campo : {"QTDDIG", "VLRUNT", "VLRDIG"})
            q->FieldByName(QString::fromLatin1(campo)).OnChange = [this](TZField& f) { GradeFieldChanged(f.FieldName().toUpper()); };
        for (const char* campo : {"DOCUME", "NUMLOT"})
            q->FieldByName(QString::fromLatin1(campo)).OnChange = [this](TZField& f) { GradeFieldChanged(f.FieldName().toUpper()); };
        PreparaGrade();
        m_dm->LimpaTransferencia();
        PreencheListas();
        FormActivate();
    } catch (const std::exception& e) {
        MostraMensagem(S("Erro na abertura do arquivo:\r\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        // The close is queued because this code still runs inside the show event; it takes place
        // once the window has finished showing.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TFrmLcto::FormActivate()
{
    // The day comes from the server, so a wrong clock on the workstation does not change it. The
    // time starts at 00:00:00, and at save time VerificaLinhas hands this value to
    // CarimboMovimento together with the current time.
    const QDateTime agora = ObtemDataHoraServidor();
    DataLcto->setDateTime(QDateTime(agora.date(), QTime(0, 0)));
}

void TFrmLcto::PreencheListas()
{
    // One scratch combo is filled for one column after another. editor() copies its content at
    // once, so each call must follow its own fill and come before the next.
    QComboBox lista;
    auto editor = [&](const char* campo) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        CopiaLista(&lista, e);
        Grade->DefineEditorColuna(QString::fromLatin1(campo), e);
    };
    PreencheComboDominio(&lista, 31);
    editor("CODFIL");
    PreencheComboDominio(cbFilDef, 31);
    // A row accepts reasons that belong to the session's branch or to no branch at all.
    PreencheComboDominioFiltro(&lista, 32, QStringLiteral("(FILLAN = :FILLAN OR FILLAN IS NULL)"),
                               {{QStringLiteral("FILLAN"), FilialAtual}});
    editor("TIPLAN");
    PreencheComboDominio(cbMotDef, 32);
    PreencheComboDominio(&lista, 68);
    editor("CODMUL");
    PreencheComboDominio(cbMdeDef, 68);
    // The destination of a transfer is limited to records with MULATI = 'T', both in the row and
    // in the default above the grid; the origin list has no such filter.
    PreencheComboDominioFiltro(&lista, 68, QStringLiteral("MULATI = 'T'"));
    editor("CODMULPARA");
    PreencheComboDominioFiltro(cbMpaDef, 68, QStringLiteral("MULATI = 'T'"));
    PreencheComboDominio(&lista, 39);
    editor("USUORI");
    editor("USUDES");
    PreencheComboDominio(cbResOriDef, 39);
    PreencheComboDominio(cbResDesDef, 39);
    for (QComboBox* c : {cbFilDef, cbMotDef, cbMdeDef, cbMpaDef, cbResOriDef, cbResDesDef})
        c->setCurrentIndex(-1);
    // Nothing is selected yet, so this call puts the three combos that serve transfers into their
    // disabled state.
    cbMotDefCloseUp();
    if (cbFilDef->count() == 1) {
        cbFilDef->setCurrentIndex(cbFilDef->findData(FilialUsuario));
        cbFilDef->setFocus();
    }
    if (!FilialFixaUsuario.isEmpty()) {
        // Takes a copy of the editor defined above and turns it from a list into plain text,
        // keeping its items and codes. The CODFIL editor must exist by then, because the returned
        // pointer is used without a test.
        TZEditorColuna fixa = *Grade->EditorColuna(QStringLiteral("CODFIL"));
        fixa.tipo = TZEditorColuna::ecTexto;
        Grade->DefineEditorColuna(QStringLiteral("CODFIL"), fixa);
        m_dm->Lancamento->FieldByName(QStringLiteral("CODFIL")).ReadOnly = true;
    }
}

void TFrmLcto::cbMotDefCloseUp()
{
    // Default destination and responsible users make sense for a transfer alone, which is a reason
    // that was found and has the sign '*'. With another reason, or none, the combos are closed.
    const TMotivoLancamento m = m_dm->LeMotivo(Codigo(cbMotDef));
    const bool transferencia = m.achou && m.sinal == QLatin1String("*");
    for (QComboBox* c : {cbMpaDef, cbResOriDef, cbResDesDef}) {
        // The selection is cleared and not just greyed out, because LancamentoNewRecord copies
        // whatever is selected here and would put transfer data on an ordinary entry.
        if (!transferencia)
            c->setCurrentIndex(-1);
        c->setEnabled(transferencia);
        QPalette p = c->palette();
        p.setColor(QPalette::Base, transferencia ? QApplication::palette().color(QPalette::Base) : FaceBotao());
        c->setPalette(p);
    }
}

void TFrmLcto::closeEvent(QCloseEvent* e)
{
    // A value still open in a cell's editor is written to the row first, so the test for pending
    // changes sees it.
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Lancamento;
    if (q->Active() && (q->UpdatesPending() || Editando())) {
        switch (MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar?"), QStringLiteral("Aviso"), 4)) {
        case idYes:
            // A save refused by one of its checks keeps the window and its batch.
            if (!Grava()) {
                e->ignore();
                return;
            }
            break;
        case idNo:
            break;
        default:
            e->ignore();
            return;
        }
    }
    // Reached with nothing pending, after "no", or after a successful save, which has already
    // reopened the batch. Whatever is still pending is therefore meant to be dropped; an open row
    // is cancelled before the batch is.
    if (q->Active()) {
        if (Editando())
            q->Cancel();
        q->CancelUpdates();
        q->Close();
    }
    m_dm->Transferencia->Close();
    e->accept();
}

void TFrmLcto::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Esc goes through close(), so closeEvent still asks about unsaved rows.
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ---------------------------------------------------------------- batch state

bool TFrmLcto::Editando() const
{
    const TZDataSetState s = m_dm->Lancamento->State();
    return s == TZDataSetState::dsEdit || s == TZDataSetState::dsInsert;
}

void TFrmLcto::AtualizaPendencia()
{
    // Active() is tested first, so a closed query counts as having nothing pending. A row still
    // open counts too, although it has not yet reached the list of updates.
    const bool pendente = m_dm->Lancamento->Active() && (m_dm->Lancamento->UpdatesPending() || Editando());
    btDesfaz->setEnabled(pendente);
    btOk->setEnabled(pendente);
}

void TFrmLcto::PreparaGrade()
{
    btDesfaz->setEnabled(false);
    btOk->setEnabled(false);
    TZQuery* q = m_dm->Lancamento;
    // A lock belongs to the field and not to a row, so the state left by the last row of the
    // previous batch would carry over. The editable columns are first opened, then price and total
    // are locked until a reason permits typing them, and the branch is locked for a user tied to
    // one.
    for (const TZColunaGrade& c : Grade->Colunas()) {
        if (TZField* f = q->FindField(c.campo); f && !c.somenteLeitura)
            f->ReadOnly = false;
    }
    q->FieldByName(QStringLiteral("VLRUNT")).ReadOnly = true;
    q->FieldByName(QStringLiteral("VLRDIG")).ReadOnly = true;
    if (!FilialFixaUsuario.isEmpty())
        q->FieldByName(QStringLiteral("CODFIL")).ReadOnly = true;
    for (const char* campo : {"QTDDIG", "VLRUNT", "VLRDIG"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(campo)), 12, 4, false, 0);
    Grade->viewport()->update();
    Grade->VaiParaCampo(QStringLiteral("CODFIL"));
    if (Grade->isVisible())
        Grade->setFocus();
}

void TFrmLcto::LancamentoNewRecord()
{
    // Filling the defaults would otherwise set off the reactions for amounts and lot on a row that
    // is half filled.
    Suspende s(m_suspenso);
    TZQuery* q = m_dm->Lancamento;
    const QString motivo = Codigo(cbMotDef);
    if (!motivo.isEmpty()) {
        q->FieldByName(QStringLiteral("TIPLAN")).SetAsString(motivo);
        q->FieldByName(QStringLiteral("SINAL")).SetAsString(m_dm->LeMotivo(motivo).sinal);
    } else {
        // With no default reason the row starts with LANEDI = F, which keeps price and total
        // locked until a reason is chosen and brings its own settings.
        q->FieldByName(QStringLiteral("LANVLR")).SetAsString(QStringLiteral("V"));
        q->FieldByName(QStringLiteral("LANEDI")).SetAsString(QStringLiteral("F"));
    }
    // Has to run before the transfer defaults below are written: for a reason that is not a
    // transfer it empties those same fields. Without a reason in the row it returns at once.
    MotivoCloseUp();
    if (cbMdeDef->currentIndex() >= 0) {
        q->FieldByName(QStringLiteral("CODMUL")).SetAsString(Codigo(cbMdeDef));
        q->FieldByName(QStringLiteral("MULORI")).SetAsString(Descricao(cbMdeDef));
    }
    if (cbMpaDef->currentIndex() >= 0) {
        q->FieldByName(QStringLiteral("MULDES")).SetAsString(Descricao(cbMpaDef));
        q->FieldByName(QStringLiteral("CODMULPARA")).SetAsString(Codigo(cbMpaDef));
    }
    // A forced write, because the branch is locked when the user is tied to one.
    if (cbFilDef->currentIndex() >= 0)
        EscreveForcado(QStringLiteral("CODFIL"), Codigo(cbFilDef));
    const std::pair<QComboBox*, const char*> usuarios[] = {{cbResOriDef, "ORI"}, {cbResDesDef, "DES"}};
    // The suffix selects three fields that belong together: with ORI the alias goes to USUORI and
    // the branch and code found for it to FILORI and CODORI.
    for (const auto& [combo, sufixo] : usuarios) {
        if (combo->currentIndex() < 0)
            continue;
        QString filial, codigo;
        const QString apelido = Codigo(combo);
        LocalizaUsuario(apelido, filial, codigo);
        q->FieldByName(QStringLiteral("USU") + QLatin1String(sufixo)).SetAsString(apelido);
        q->FieldByName(QStringLiteral("FIL") + QLatin1String(sufixo)).SetAsString(filial);
        q->FieldByName(QStringLiteral("COD") + QLatin1String(sufixo)).SetAsString(codigo);
    }
    // Until a product is known the row counts as one without lots, which keeps the lot column
    // locked. ReferenciaExit writes the product's own setting.
    q->FieldByName(QStringLiteral("USALOT")).SetAsString(QStringLiteral("F"));
}

void TFrmLcto::LancamentoAfterInsert()
{
    TZQuery* q = m_dm->Lancamento;
    Suspende s(m_suspenso);
    // The last document typed is repeated on the next row, but just when a reason is already
    // there. The reactions are off, so this write does not feed m_documento again.
    if (!q->FieldByName(QStringLiteral("TIPLAN")).AsString().trimmed().isEmpty()) {
        MotivoCloseUp();
        q->FieldByName(QStringLiteral("DOCUME")).SetAsString(m_documento);
    }
    // A default branch chosen above the grid has already been written by LancamentoNewRecord and
    // is kept; the fixed branch fills the gap when there is none.
    if (!FilialFixaUsuario.isEmpty() && q->FieldByName(QStringLiteral("CODFIL")).AsString().trimmed().isEmpty())
        EscreveForcado(QStringLiteral("CODFIL"), FilialFixaUsuario);
}

void TFrmLcto::LancamentoAfterPost()
{
    // PassoGravacao posts row after row while it walks through the batch; deleting one from here
    // would disturb that loop.
    if (m_gravando)
        return;
    TZQuery* q = m_dm->Lancamento;
    // A row left blank is dropped as soon as it is posted. Reason and document are not in the list
    // because they may come from the defaults: a row holding nothing but TIPLAN and DOCUME is
    // deleted, while one with a branch stays.
    bool vazia = true;
    for (const char* campo : {"REFERENCIA", "CODFIL", "QTDDIG", "VLRDIG", "CODMUL", "CODMULPARA", "USUDES", "USUORI"})
        vazia = vazia && q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed().isEmpty();
    if (vazia)
        q->Delete();
    AtualizaPendencia();
}

void TFrmLcto::btInsereRefVenClick()
{
    // The order matters: the open cell goes into its row, the row is posted, and then the new one
    // is appended. The post may drop the old row when it is blank.
    GravaEdicaoPendente(this);
    m_dm->Lancamento->CheckBrowseMode();
    AcrescentaLinha();
    Grade->VaiParaCampo(QStringLiteral("CODFIL"));
}

void TFrmLcto::AcrescentaLinha() { m_dm->Lancamento->Append(); }

void TFrmLcto::btApagaRefVenClick()
{
    TZQuery* q = m_dm->Lancamento;
    if (q->IsEmpty() && !Editando()) {
        MostraMensagem(S("Não há nenhum registro a ser excluído!"), QStringLiteral("Erro"), 2);
        return;
    }
    // A row that was not posted yet is not a record, so it is cancelled. A posted row is deleted
    // from the batch, which turns into a database change when the batch is saved.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else
        q->Delete();
    AtualizaPendencia();
}

void TFrmLcto::btDesfazClick()
{
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Lancamento;
    if (!(q->UpdatesPending() || Editando()))
        return;
    switch (MostraMensagem(S("Dados alterados. Salvar alterações?"), QStringLiteral("Aviso"), 4)) {
    // The result is not needed: a refused save has shown its message, and the batch stays open for
    // correction.
    case idYes:
        Grava();
        break;
    case idNo:
        // Opening the query again discards the pending rows, and PreparaGrade then puts the locks
        // and buttons back to their starting state.
        m_dm->AbreLancamento();
        PreparaGrade();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- row writes and reactions

void TFrmLcto::Escreve(const QString& campo, const QVariant& valor)
{
    // Invalid, null and empty-text values all end up as null in the field, so the IsNull tests
    // elsewhere work. A zero is a real value and is stored: "" clears the field, 0 does not.
    TZField& f = m_dm->Lancamento->FieldByName(campo);
    if (!valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()))
        f.Clear();
    else
        f.SetValue(valor);
}

void TFrmLcto::EscreveForcado(const QString& campo, const QVariant& valor)
{
    // Lifts the lock for this one write and puts it back as it was, also when the write throws. It
    // leaves a field that was open open, so a caller that needs it locked afterwards must do that
    // itself.
    TZField& f = m_dm->Lancamento->FieldByName(campo);
    const bool somenteLeitura = f.ReadOnly;
    f.ReadOnly = false;
    try {
        Escreve(campo, valor);
    } catch (...) {
        f.ReadOnly = somenteLeitura;
        throw;
    }
    f.ReadOnly = somenteLeitura;
}

void TFrmLcto::ProtegeDescricao(bool protege)
{
    // Used in pairs around the code that copies a product into the row: false before the writes,
    // true after them, so that the user cannot edit the descriptions.
    for (const char* campo : {"DESMAT", "ESPMAT", "ITEDIV", "ITESUB"})
        m_dm->Lancamento->FieldByName(QString::fromLatin1(campo)).ReadOnly = protege;
}

void TFrmLcto::GradeFieldChanged(const QString& campo)
{
    // Without this test a write made by the reactions themselves would start them again, for
    // example price to total and back to price.
    if (m_suspenso > 0 || m_gravando)
        return;
    if (campo == QLatin1String("DOCUME"))
        m_documento = m_dm->Lancamento->FieldByName(campo).AsString();
    else if (campo == QLatin1String("VLRUNT") || campo == QLatin1String("QTDDIG") || campo == QLatin1String("VLRDIG"))
        LancamentoQTDDIGValidate(campo);
    else if (campo == QLatin1String("NUMLOT"))
        ValidaLote(false);
}

void TFrmLcto::EditorAlterado(const QString& campo)
{
    TZQuery* q = m_dm->Lancamento;
    if (campo == QLatin1String("TIPLAN")) {
        // MotivoCloseUp must come first: it reads the reason and leaves its sign in m_sinalLido,
        // which MotivoExit uses to decide whether the user may have it.
        MotivoCloseUp();
        MotivoExit();
    } else if (campo == QLatin1String("REFERENCIA")) {
        ReferenciaExit();
    } else if (campo == QLatin1String("CODMUL")) {
        Escreve(QStringLiteral("MULORI"), NomeDaLista(Grade->EditorColuna(campo), q->FieldByName(campo).AsString()));
    } else if (campo == QLatin1String("CODMULPARA")) {
        const QString nome = NomeDaLista(Grade->EditorColuna(campo), q->FieldByName(campo).AsString());
        if (!nome.isEmpty())
            Escreve(QStringLiteral("MULDES"), nome);
    } else if (campo == QLatin1String("USUORI") || campo == QLatin1String("USUDES")) {
        // The last three letters link the fields: USUDES gives DES, so the branch goes to FILDES
        // and the code to CODDES. Values that stay empty are written as null.
        const QString sufixo = campo.right(3);
        QString filial, codigo;
        LocalizaUsuario(q->FieldByName(campo).AsString(), filial, codigo);
        Escreve(QStringLiteral("FIL") + sufixo, filial);
        Escreve(QStringLiteral("COD") + sufixo, codigo);
    }
    GradeCellChanged();
}

void TFrmLcto::GradeCellChanged()
{
    TZQuery* q = m_dm->Lancamento;
    if (!q->Active())
        return;
    if (!q->IsEmpty() || Editando()) {
        // Works out the locks again for the row now current, since they sit on the fields and not
        // on the rows. While the branch column is selected they stay as they were.
        if (Grade->CampoSelecionado().toUpper() != QLatin1String("CODFIL")) {
            const QString lanedi = q->FieldByName(QStringLiteral("LANEDI")).AsString().trimmed();
            // T opens price and total, F locks them. With another value, such as an empty one
            // before a reason is read, the present locks are kept.
            if (lanedi == QLatin1String("F") || lanedi == QLatin1String("T")) {
                q->FieldByName(QStringLiteral("VLRUNT")).ReadOnly = lanedi == QLatin1String("F");
                q->FieldByName(QStringLiteral("VLRDIG")).ReadOnly = lanedi == QLatin1String("F");
            }
            // Just F locks the lot number; an empty USALOT leaves the column open.
            q->FieldByName(QStringLiteral("NUMLOT")).ReadOnly =
                q->FieldByName(QStringLiteral("USALOT")).AsString().trimmed() == QLatin1String("F");
            Grade->viewport()->update();
        }
    }
    AtualizaPainelProduto();
}

void TFrmLcto::AtualizaPainelProduto()
{
    TZQuery* q = m_dm->Lancamento;
    // On an empty batch a row being inserted still counts, so its product appears while it is
    // typed. With no row at all the labels are blanked and the two titles go back to their general
    // names.
    const bool linha = q->Active() && (!q->IsEmpty() || Editando());
    auto valor = [&](const char* campo) { return linha ? q->FieldByName(QString::fromLatin1(campo)).AsString() : QString(); };
    lbDescricao->setText(valor("DESMAT"));
    lbEspecificacao->setText(valor("ESPMAT"));
    lbDivisao->setText(valor("ITEDIV"));
    lbSubdivisao->setText(valor("ITESUB"));
    lbFilial->setText(valor("FILMAT"));
    lbCodigo->setText(valor("CODMAT"));
    const QString nomdiv = valor("NOMDIV").trimmed(), nomsub = valor("NOMSUB").trimmed();
    lbTituloDivisao->setText(nomdiv.isEmpty() ? S("Divisão") : nomdiv);
    lbTituloSubdivisao->setText(nomsub.isEmpty() ? S("Subdivisão") : nomsub);
}

void TFrmLcto::ColoreCelula(const QString& campo, TZAparenciaCelula& a)
{
    TZQuery* q = m_dm->Lancamento;
    const QString c = campo.toUpper();
    a.texto = Qt::black;
    static const QStringList obrigatorios = {"TIPLAN", "REFERENCIA", "QTDDIG", "DOCUME", "CODFIL", "CODMUL"};
    // The order of the tests decides: CODFIL keeps the colour of a mandatory field even when it is
    // locked, because the general test for locked fields comes last.
    if (obrigatorios.contains(c)) {
        a.fundo = kObrigatorio;
    } else if (c == QLatin1String("VLRUNT") || c == QLatin1String("VLRDIG")) {
        a.fundo = q->FieldByName(QStringLiteral("LANEDI")).AsString().trimmed() == QLatin1String("T") ? kObrigatorio : FaceBotao();
    } else if (c == QLatin1String("NUMLOT")) {
        a.fundo = q->FieldByName(QStringLiteral("USALOT")).AsString().trimmed() == QLatin1String("F") ? FaceBotao() : kObrigatorio;
    } else if (c == QLatin1String("LOT_NOMFOR") || c == QLatin1String("LOT_ULTNOM")) {
        a.fundo = FaceBotao();
    } else if (TZField* f = q->FindField(c); f && f->ReadOnly) {
        a.fundo = FaceBotao();
    }
}

// ---------------------------------------------------------------- reason

void TFrmLcto::MotivoCloseUp()
{
    // Brings the row in line with its reason. It runs when the user picks one and also from the
    // code that creates rows, and does nothing while the reason is empty.
    TZQuery* q = m_dm->Lancamento;
    const QString codigo = q->FieldByName(QStringLiteral("TIPLAN")).AsString().trimmed();
    if (codigo.isEmpty())
        return;
    {
        Suspende s(m_suspenso);
        const TMotivoLancamento m = m_dm->LeMotivo(codigo);
        Escreve(QStringLiteral("SINAL"), m.sinal);
        // A reason that is not a transfer has no second side, so what an earlier transfer reason
        // left in the row is removed; otherwise it would be saved with it.
        if (m.sinal != QLatin1String("*")) {
            for (const char* campo : {"USUORI", "FILORI", "CODORI", "USUDES", "FILDES", "CODDES", "CODMULPARA", "MULDES"})
                Escreve(QString::fromLatin1(campo), QVariant());
        }
        CarregaMotivo();
    }
    // Outside the block on purpose: the price written there may set off the reaction that works
    // out the total. When LancamentoNewRecord is the caller, its own suspension is still active
    // and the reaction stays off.
    CarregaValorUnitario();
}

void TFrmLcto::CarregaMotivo()
{
    TZQuery* q = m_dm->Lancamento;
    const QString codigo = q->FieldByName(QStringLiteral("TIPLAN")).AsString().trimmed();
    if (codigo.isEmpty())
        return;
    const TMotivoLancamento m = m_dm->LeMotivo(codigo);
    // Kept for MotivoExit even when the row is not open for editing; the row itself is written
    // just when it is.
    m_motivoLido = m.achou;
    m_sinalLido = m.sinal;
    if (m.achou && Editando()) {
        Escreve(QStringLiteral("LANVLR"), m.lanvlr);
        Escreve(QStringLiteral("LANEDI"), m.lanedi);
        Escreve(QStringLiteral("DESLAN"), m.descricao);
    }
}

void TFrmLcto::MotivoExit()
{
    // Without permission 170 a user may still make transfers, so the sign '*' passes. A reason
    // that was not found is not judged here. In the remaining case the whole row being typed is
    // cancelled, not just its reason.
    if (Permissao(170) || !m_motivoLido || m_sinalLido == QLatin1String("*"))
        return;
    MostraMensagem(S("Usuário sem permissão para fazer lançamentos"), QStringLiteral("Aviso"), 1);
    if (Editando())
        m_dm->Lancamento->Cancel();
}

void TFrmLcto::CarregaValorUnitario()
{
    TZQuery* q = m_dm->Lancamento;
    // Without a product there is no price to look up. This happens on new rows, where the reason
    // is set before the reference.
    const QString filmat = q->FieldByName(QStringLiteral("FILMAT")).AsString();
    if (filmat.trimmed().isEmpty())
        return;
    const QString lanvlr = q->FieldByName(QStringLiteral("LANVLR")).AsString().trimmed();
    const QVariant valor = m_dm->ValorProduto(lanvlr, filmat, q->FieldByName(QStringLiteral("CODMAT")).AsString(),
                                              int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                                              int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger()),
                                              q->FieldByName(QStringLiteral("CODFIL")).AsString());
    TZField& vlrunt = q->FieldByName(QStringLiteral("VLRUNT"));
    // The field is opened for the write and then locked or left open as LANEDI says, not as it was
    // before, because the reason may just have changed. The total is still under its earlier lock
    // when the price's reaction runs.
    vlrunt.ReadOnly = false;
    Escreve(QStringLiteral("VLRUNT"), valor);
    vlrunt.ReadOnly = q->FieldByName(QStringLiteral("LANEDI")).AsString().trimmed() != QLatin1String("T");
    // A missing or zero price is reported here, but the row stays; the line checks of the save
    // decide whether it can go in.
    if (valor.isNull() || valor.toDouble() <= 0)
        MostraMensagem(S("Não há ") + NomeTipoPreco(lanvlr) + S(" definido para este produto"), QStringLiteral("Erro"), 0);
}

// ---------------------------------------------------------------- reference

void TFrmLcto::ReferenciaCustomDlg()
{
    // The search button opens the grade search with no text.
    QString referencia;
    if (!BuscaGrade(referencia))
        return;
    // The button can be pressed on a row that is just being looked at, and ReferenciaExit returns
    // early unless the row is open for editing.
    if (!Editando())
        m_dm->Lancamento->Edit();
    Escreve(QStringLiteral("REFERENCIA"), referencia);
    ReferenciaExit();
}

// Turns the text in the reference cell into a product: the search may replace the text,
// LocalizaProduto finds the item, kits are refused, and then the item's fields, price and quantity
// are brought up to date. A refusal empties the reference and returns before the item's fields are
// written.
void TFrmLcto::ReferenciaExit()
{
    TZQuery* q = m_dm->Lancamento;
    QString texto = q->FieldByName(QStringLiteral("REFERENCIA")).AsString().trimmed();
    if (texto.isEmpty() || !Editando())
        return;
    // The choice is written with the reactions off. When the search is left without one, the typed
    // text stays and LocalizaProduto decides whether it names a product.
    if (BuscaGrade(texto)) {
        Suspende s(m_suspenso);
        Escreve(QStringLiteral("REFERENCIA"), texto);
    }
    // A row without an origin gets code 0, so the field is filled even when no default was chosen
    // above the grid.
    if (q->FieldByName(QStringLiteral("CODMUL")).AsString().trimmed().isEmpty())
        Escreve(QStringLiteral("CODMUL"), QStringLiteral("0"));
    TProdutoLancamento p;
    if (!m_dm->LocalizaProduto(texto, p)) {
        Escreve(QStringLiteral("REFERENCIA"), QVariant());
        MostraMensagem(QStringLiteral("Nenhum registro encontrado"), QStringLiteral("Aviso"), 1);
        return;
    }
    // The kit check reads the grade reference found, so a kit typed by its EAN is refused too.
    if (VerificaReferenciaKit(p.REFPRO)) {
        MostraMensagem(S("Não é possível fazer lançamentos no estoque para um kit de produtos."), QStringLiteral("Aviso"), 1);
        Escreve(QStringLiteral("REFERENCIA"), QVariant());
        Grade->VaiParaCampo(QStringLiteral("REFERENCIA"));
        return;
    }
    // A lot belongs to one item: a row corrected to another product loses the lot it had.
    const auto campoAtual = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); };
    // Both comparisons are made before the writes below, which replace the old item's key. Colour
    // and size are numbers in p, so they are compared as text.
    const bool outroItem = campoAtual("FILMAT") != p.FILMAT.trimmed() || campoAtual("CODMAT") != p.CODMAT.trimmed()
                           || campoAtual("CODCOR") != QString::number(p.CODCOR) || campoAtual("CODTAM") != QString::number(p.CODTAM);
    const bool temLote = !campoAtual("NUMLOT").isEmpty() || !campoAtual("SEQLOT").isEmpty();
    {
        Suspende s(m_suspenso);
        ProtegeDescricao(false);
        Escreve(QStringLiteral("FILMAT"), p.FILMAT);
        Escreve(QStringLiteral("CODMAT"), p.CODMAT);
        Escreve(QStringLiteral("CODCOR"), p.CODCOR);
        Escreve(QStringLiteral("CODTAM"), p.CODTAM);
        Escreve(QStringLiteral("DESMAT"), p.DESMAT);
        Escreve(QStringLiteral("ESPMAT"), p.ESPMAT);
        Escreve(QStringLiteral("ITEDIV"), p.ITEDIV);
        Escreve(QStringLiteral("ITESUB"), p.ITESUB);
        Escreve(QStringLiteral("NOMDIV"), p.NOMDIV);
        Escreve(QStringLiteral("NOMSUB"), p.NOMSUB);
        Escreve(QStringLiteral("USALOT"), p.USALOT);
        // The lot search and the lot count use this second copy of the item's key, so it has to
        // change together with the first.
        Escreve(QStringLiteral("LOT_FILMAT"), p.FILMAT);
        Escreve(QStringLiteral("LOT_CODMAT"), p.CODMAT);
        Escreve(QStringLiteral("LOT_CODCOR"), p.CODCOR);
        Escreve(QStringLiteral("LOT_CODTAM"), p.CODTAM);
        Escreve(QStringLiteral("VALEST"), p.VALEST);
        Escreve(QStringLiteral("QTDMUL"), p.QTDMUL);
        Escreve(QStringLiteral("REFPRO"), p.REFPRO);
        ProtegeDescricao(true);
    }
    if (outroItem && temLote)
        LimpaLote();
    // Needs the item's key and the branch in the row, so it comes after the block above, with the
    // reactions on again.
    CarregaValorUnitario();
    // The new product may be sold in other multiples and has another price, yet the quantity did
    // not change and would set off no reaction. It is checked again by hand.
    if (!q->FieldByName(QStringLiteral("QTDDIG")).IsNull())
        LancamentoQTDDIGValidate(QStringLiteral("QTDDIG"));
    GradeCellChanged();
}

// ---------------------------------------------------------------- values

void TFrmLcto::LancamentoQTDDIGValidate(const QString& campo)
{
    TZQuery* q = m_dm->Lancamento;
    // The method writes the same fields whose changes call it, so the reactions are held off to
    // stop it from calling itself.
    Suspende s(m_suspenso);
    q->DisableControls();
    try {
        TZField& qtd = q->FieldByName(QStringLiteral("QTDDIG"));
        TZField& unit = q->FieldByName(QStringLiteral("VLRUNT"));
        TZField& total = q->FieldByName(QStringLiteral("VLRDIG"));
        const bool unitPositivo = !unit.IsNull() && unit.AsFloat() > 0;
        // A locked total is not the user's to type, so it is worked out from quantity and price
        // whichever field changed. Without a quantity or a positive price it becomes null, not
        // zero.
        if (total.ReadOnly) {
            EscreveForcado(QStringLiteral("VLRDIG"), unitPositivo && !qtd.IsNull()
                                                        ? QVariant(TotalLancamento(qtd.AsFloat(), unit.AsFloat(), false))
                                                        : QVariant());
        } else if (campo == QLatin1String("VLRUNT") || campo == QLatin1String("QTDDIG")) {
            const TZField& multiplo = q->FieldByName(QStringLiteral("QTDMUL"));
            // A null or zero multiple means no restriction. With a multiple of 6, a quantity of 10
            // is reported and cleared, and the total below then becomes null as well.
            if (!multiplo.IsNull() && multiplo.AsFloat() > 0 && !qtd.IsNull()
                && !QuantidadeMultipla(Currency::DoReal(qtd.AsFloat()), Currency::DoReal(multiplo.AsFloat()))) {
                MostraMensagem(S("Deve ser digitada uma quantida múltipla de ") + TextoMultiplo(multiplo.AsFloat())
                                   + S(" para este item."),
                               QStringLiteral("Aviso"), 2);
                qtd.Clear();
            }
            Escreve(QStringLiteral("VLRDIG"), unitPositivo && !qtd.IsNull()
                                                  ? QVariant(TotalLancamento(qtd.AsFloat(), unit.AsFloat(), true))
                                                  : QVariant());
        } else if (campo == QLatin1String("VLRDIG")) {
            // A typed total gives the price back: 100 for 8 pieces makes 12.5 each. Both numbers
            // must be above zero, which also rules out a division by zero. The write is forced
            // because the price may be locked.
            if (!total.IsNull() && !qtd.IsNull() && total.AsFloat() > 0 && qtd.AsFloat() > 0)
                EscreveForcado(QStringLiteral("VLRUNT"), total.AsFloat() / qtd.AsFloat());
        }
    } catch (const std::exception& e) {
        // The grid's controls are switched on again before the message appears, and on the normal
        // way out below, so that each DisableControls has its counterpart.
        q->EnableControls();
        MostraMensagem(S("Erro ao atualizar valores:\r\r\n") + QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    q->EnableControls();
}

// ---------------------------------------------------------------- lots

int TFrmLcto::ContaLotes()
{
    // Counts the lots that carry the typed number for this grade item. ValidaLote tells three
    // cases apart by the result: none, exactly one, or several.
    TZQuery* q = m_dm->Lancamento;
    return m_dm->ContaLotes(q->FieldByName(QStringLiteral("NUMLOT")).AsString(),
                            q->FieldByName(QStringLiteral("LOT_FILMAT")).AsString(),
                            q->FieldByName(QStringLiteral("LOT_CODMAT")).AsString(),
                            int(q->FieldByName(QStringLiteral("LOT_CODCOR")).AsInteger()),
                            int(q->FieldByName(QStringLiteral("LOT_CODTAM")).AsInteger()));
}

// The key and supplier go first, with the reactions off. Writing NUMLOT then calls
// ValidaLote(false), which returns because FILLOT and LOT_NOMFOR are empty; with the order turned
// round it would call this method again.
void TFrmLcto::LimpaLote()
{
    {
        Suspende s(m_suspenso);
        for (const char* campo : {"FILLOT", "SEQLOT", "LOT_NOMFOR", "LOT_ULTNOM"})
            EscreveForcado(QString::fromLatin1(campo), QVariant());
    }
    // NUMLOT last: its reaction finds nothing left to clear.
    EscreveForcado(QStringLiteral("NUMLOT"), QVariant());
}

void TFrmLcto::MostraFornecedorLote(const QString& nome, const QString& ultimo)
{
    EscreveForcado(QStringLiteral("LOT_NOMFOR"), nome);
    EscreveForcado(QStringLiteral("LOT_ULTNOM"), ultimo);
    // The forced write restores whatever lock it found, so both supplier fields are locked
    // explicitly here.
    m_dm->Lancamento->FieldByName(QStringLiteral("LOT_NOMFOR")).ReadOnly = true;
    m_dm->Lancamento->FieldByName(QStringLiteral("LOT_ULTNOM")).ReadOnly = true;
}

void TFrmLcto::DBNUMLOTCustomDlg()
{
    // The column's button follows the column's lock, so a product that does not use lots cannot be
    // given one this way.
    if (!m_dm->Lancamento->FieldByName(QStringLiteral("NUMLOT")).ReadOnly)
        ValidaLote(true);
}

// Ties the row to a registered lot. It runs when the number changes and when the column's button
// is pressed, and each path ends with the lot's key and supplier filled in or with the lot
// cleared.
void TFrmLcto::ValidaLote(bool peloBotao)
{
    TZQuery* q = m_dm->Lancamento;
    const QString numlot = q->FieldByName(QStringLiteral("NUMLOT")).AsString().trimmed();
    // The number was emptied: the key and supplier that belonged to it go too, if there are some
    // left.
    if (numlot.isEmpty() && !peloBotao) {
        if (!q->FieldByName(QStringLiteral("FILLOT")).AsString().trimmed().isEmpty()
            || !q->FieldByName(QStringLiteral("LOT_NOMFOR")).AsString().trimmed().isEmpty())
            LimpaLote();
        return;
    }
    if (!Editando())
        q->Edit();
    // The button skips the count and uses -1. One match is looked up by its number without opening
    // the search; -1 and several matches open it with no number; 0 goes on to the part for
    // unregistered lots.
    const int n = peloBotao ? -1 : ContaLotes();
    // The lot search of the grade item; fills the lot's key and supplier when one is chosen.
    auto busca = [&](const QString& numero, bool abre) {
        TfrmAchaLot* achaLot = CriaFrmAchaLot();
        achaLot->PermiteLotesInativos = false;
        QString codfil, sequen, filfor, codfor, nome, ultimo, numlotEscolhido = numero;
        QString filmat = q->FieldByName(QStringLiteral("LOT_FILMAT")).AsString();
        QString codmat = q->FieldByName(QStringLiteral("LOT_CODMAT")).AsString();
        QString codcor = q->FieldByName(QStringLiteral("LOT_CODCOR")).AsString();
        QString codtam = q->FieldByName(QStringLiteral("LOT_CODTAM")).AsString();
        if (!achaLot->LocalizaLoteItem(codfil, sequen, filfor, codfor, nome, ultimo, filmat, codmat, numlotEscolhido,
                                       codcor, codtam, abre))
            return false;
        // Matters when the typed number fits several lots and the search was opened for the user
        // to pick one: the user is told when the pick carries another number.
        if (n > 1 && numlotEscolhido.trimmed() != numlot)
            MostraMensagem(QStringLiteral("Lote Selecionado difere do digitado inicialmente."), QStringLiteral("Aviso"), 1);
        // NUMLOT is written below, and its reaction would start this validation again before the
        // key is in place.
        Suspende s(m_suspenso);
        EscreveForcado(QStringLiteral("NUMLOT"), numlotEscolhido);
        EscreveForcado(QStringLiteral("FILLOT"), codfil);
        EscreveForcado(QStringLiteral("SEQLOT"), sequen);
        MostraFornecedorLote(nome, ultimo);
        return true;
    };
    // A search left without a choice clears the typed number too, so no row keeps a lot number
    // without the lot's key.
    if (n != 0) {
        if (!busca(n == 1 ? numlot : QString(), n != 1))
            LimpaLote();
        return;
    }
    {
        Suspende s(m_suspenso);
        EscreveForcado(QStringLiteral("LOT_NOMFOR"), QVariant());
        EscreveForcado(QStringLiteral("LOT_ULTNOM"), QVariant());
    }
    // What happens to an unknown number depends on the sign. Without a reason it cannot be
    // decided, and an exit cannot take from a lot that does not exist. An entry or a transfer may
    // register the lot, given permission 367 and the user's yes.
    const QString sinal = q->FieldByName(QStringLiteral("SINAL")).AsString().trimmed();
    if (sinal.isEmpty()) {
        MostraMensagem(S("É necessário informar o motivo para preencher o número do lote."), QStringLiteral("Aviso"), 1);
        LimpaLote();
    } else if (sinal == QLatin1String("-")) {
        MostraMensagem(S("Lote não cadastrado."), QStringLiteral("Aviso"), 1);
        LimpaLote();
    } else if (!Permissao(367)) {
        MostraMensagem(S("Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n"
                         "367 - Acessar manutenção de lotes."),
                       QStringLiteral("Aviso"), 1);
        LimpaLote();
    } else if (MostraMensagem(S("Lote não cadastrado, Deseja Cadastrar este lote?"), QStringLiteral("Aviso"), 4) != idYes) {
        LimpaLote();
    } else {
        CadastraLote(this, FilialAtual, int(q->FieldByName(QStringLiteral("LOT_CODTAM")).AsInteger()),
                     int(q->FieldByName(QStringLiteral("LOT_CODCOR")).AsInteger()),
                     q->FieldByName(QStringLiteral("LOT_CODMAT")).AsString(),
                     q->FieldByName(QStringLiteral("LOT_FILMAT")).AsString(), numlot);
        // The registration window may have been left without saving, or another number saved in
        // it. The lot is accepted just when the typed number now matches one lot and the lookup
        // succeeds.
        if (ContaLotes() != 1 || !busca(numlot, false))
            LimpaLote();
    }
}

void TFrmLcto::tbSaldoClick()
{
    TZQuery* q = m_dm->Lancamento;
    // The query can be closed when the button is pressed, for example after a failed opening, so
    // its fields are read only while it is active.
    const QString referencia = q->Active() ? q->FieldByName(QStringLiteral("REFERENCIA")).AsString().trimmed() : QString();
    if (referencia.isEmpty()) {
        MostraMensagem(QStringLiteral("Primeiro selecione um produto "), QStringLiteral("Aviso"), 2);
        return;
    }
    MostraSaldoEstoque(this, referencia);
}

// ---------------------------------------------------------------- the save

TLinhaLancamento TFrmLcto::LinhaAtual() const
{
    // Copies the current row into a plain structure, so that the row check and the stock check
    // work on values and do not move the query or depend on it.
    TZQuery* q = m_dm->Lancamento;
    auto t = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); };
    TLinhaLancamento l;
    l.CODFIL = t("CODFIL");
    l.SINAL = t("SINAL").trimmed();
    l.REFERENCIA = t("REFERENCIA");
    l.TIPLAN = t("TIPLAN");
    l.DOCUME = t("DOCUME");
    l.LANEDI = t("LANEDI");
    l.USALOT = t("USALOT").trimmed();
    l.VALEST = t("VALEST").trimmed();
    l.NUMLOT = t("NUMLOT");
    l.FILMAT = t("FILMAT");
    l.CODMAT = t("CODMAT");
    l.CODMUL = t("CODMUL").trimmed();
    l.CODMULPARA = t("CODMULPARA").trimmed();
    l.MULORI = t("MULORI");
    l.DESMAT = t("DESMAT");
    l.ESPMAT = t("ESPMAT");
    l.FILLOT = t("FILLOT");
    l.SEQLOT = t("SEQLOT");
    // A null colour reads as 0, which could also be a real code, so a separate flag records
    // whether the field was filled. The amounts below are handled in the same way.
    l.temCODCOR = !q->FieldByName(QStringLiteral("CODCOR")).IsNull();
    l.temCODTAM = !q->FieldByName(QStringLiteral("CODTAM")).IsNull();
    l.CODCOR = int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger());
    l.CODTAM = int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger());
    const auto numero = [q](const char* campo, bool& tem, double& valor) {
        const TZField& f = q->FieldByName(QString::fromLatin1(campo));
        tem = !f.IsNull();
        valor = tem ? f.AsFloat() : 0;
    };
    numero("QTDDIG", l.temQTDDIG, l.QTDDIG);
    numero("VLRUNT", l.temVLRUNT, l.VLRUNT);
    numero("VLRDIG", l.temVLRDIG, l.VLRDIG);
    return l;
}

bool TFrmLcto::VerificaLinhas()
{
    // Stops at the first row that fails and leaves the query on it, so the grid shows the row the
    // message speaks of and the cursor can go to the column at fault.
    TZQuery* q = m_dm->Lancamento;
    for (q->First(); !q->Eof(); q->Next()) {
        const TFalhaLinha falha = VerificaLinhaLancamento(LinhaAtual(), Permissao(170), Permissao(181));
        if (falha.Falhou()) {
            MostraMensagem(falha.mensagem, QStringLiteral("Aviso"), 1);
            if (!falha.coluna.isEmpty())
                Grade->VaiParaCampo(falha.coluna);
            Grade->setFocus();
            return false;
        }
        // The movement stamp of the batch, from the entry date as shown.
        const QDateTime data = DataLcto->dateTime();
        // Worked out again on each pass, so the value from the last row stays and serves the whole
        // batch. PassoGravacao then gives all rows the same date and time.
        m_carimbo = CarimboMovimento(data, QTime::currentTime());
        if (data.isValid()) {
            int mindat = 0, maxdat = 0;
            m_dm->LimitesUsuario(ApelidoUsuario, mindat, maxdat);
            // The limits depend on the user, and the day is compared with the server's date, not
            // with the workstation's.
            if (!DataNoLimiteUsuario(data.date(), ObtemDataHoraServidor().date(), mindat, maxdat)) {
                MostraMensagem(S("Lançamento fora do limite de dias aceitos para este usuário."), QStringLiteral("Aviso"), 1);
                Grade->setFocus();
                return false;
            }
        }
    }
    return true;
}

TValidacaoEstoqueRetorno TFrmLcto::ValidaEstoque()
{
    TValidacaoEstoqueRetorno r;
    TZQuery* q = m_dm->Lancamento;
    // Looks at the current row, which is the last one when the line checks have just gone through
    // the batch.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("CODFIL")).AsString().trimmed().isEmpty()) {
        r.Valido = false;
        r.Mensagem = S("É necessário escolher a filial para realizar o cálculo do estoque.");
        return r;
    }
    // The rows are read with the grid switched off, and the bookmark brings the user back to the
    // same row afterwards, also when a balance query throws.
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    try {
        QVector<TLinhaLancamento> linhas;
        for (q->First(); !q->Eof(); q->Next())
            linhas << LinhaAtual();
        TZConnection* conexao = m_dm->Conexao();
        // The check asks for balances through this function: mode 1 gives the balance of the item
        // in its branch and origin, another mode that of the row's lot. The check itself needs no
        // connection that way.
        r = ValidaEstoqueLancamentos(linhas, [conexao](const TLinhaLancamento& l, int modo) {
            if (modo == 1)
                return ObtemSaldoItem(conexao, l.FILMAT, l.CODMAT, l.CODCOR, l.CODMUL.toInt(), l.CODTAM, l.CODFIL);
            return ObtemSaldoLote(conexao, l.CODFIL, l.FILLOT, l.SEQLOT, l.CODMUL.toInt());
        });
    } catch (...) {
        q->GotoBookmark(marca);
        q->EnableControls();
        throw;
    }
    q->GotoBookmark(marca);
    q->EnableControls();
    return r;
}

// Lets a batch through when the stock suffices. Otherwise the user must say yes and then hold
// permission 412 or have someone who holds it authorise; failing either one, the save stops with
// the batch unchanged.
bool TFrmLcto::ConfirmaEstoque()
{
    const TValidacaoEstoqueRetorno r = ValidaEstoque();
    if (r.Valido)
        return true;
    Grade->setFocus();
    if (MostraMensagem(PerguntaEstoqueInsuficiente(r.Mensagem), QStringLiteral("Aviso"), 3) != idYes)
        return false;
    if (Permissao(412))
        return true;
    // A supervisor (the label reads "Usuário") authorises; who authorised is not recorded.
    QString filial = FilialUsuario, codigo = CodigoUsuario;
    // The session's user goes in as a local copy, so the variables of the session keep their
    // values whatever comes back. A result of 0 means the permission was given.
    return AutorizaPermissao(filial, codigo, 412, false) == 0;
}

void TFrmLcto::PassoGravacao()
{
    TZQuery* q = m_dm->Lancamento;
    TZQuery* t = m_dm->Transferencia;
    // VerificaLinhas has set the stamp for a batch with rows; the entry date as shown is the
    // fallback when it is not valid.
    const QDateTime datmov = m_carimbo.isValid() ? m_carimbo : DataLcto->dateTime();
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        auto campo = [q](const char* nome) -> TZField& { return q->FieldByName(QString::fromLatin1(nome)); };
        campo("DATMOV").SetAsDateTime(datmov);
        campo("ATU_EM").SetAsDateTime(ObtemDataHoraServidor());
        campo("FILUSU").SetAsString(FilialUsuario);
        campo("CODUSU").SetAsString(CodigoUsuario);
        campo("TIPMOV").SetAsString(QStringLiteral("A"));
        campo("SITMOV").SetAsString(QStringLiteral("N"));
        const QString sinal = campo("SINAL").AsString().trimmed();
        const double qtd = campo("QTDDIG").AsFloat(), vlr = campo("VLRDIG").AsFloat();
        // The amounts take their sign here. An exit of 5 pieces worth 50 is stored as -5 and -50,
        // an entry as 5 and 50. A transfer leaves its origin, so it counts as an exit in this row.
        // The typed fields stay positive, so a second try after a failed save starts from the same
        // numbers.
        const bool sai = sinal == QLatin1String("-") || sinal == QLatin1String("*");
        campo("QTDMOV").SetAsFloat(sai ? -qtd : qtd);
        campo("VLRMOV").SetAsFloat(sai ? -vlr : vlr);
        q->Post();
        if (sinal != QLatin1String("*"))
            continue;
        // A transfer needs a second movement for the side that receives. It copies the item,
        // dates, users and lot from the first one.
        t->Append();
        for (const char* nome : {"CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "DATMOV", "ATU_EM", "FILUSU", "CODUSU",
                                 "TIPMOV", "NUMEXT", "SITMOV", "DOCUME", "TIPLAN", "OBSERV", "FILORI", "CODORI", "FILDES",
                                 "CODDES", "FILLOT", "SEQLOT"})
            t->FieldByName(QString::fromLatin1(nome)).SetValue(campo(nome).Value());
        // The destination takes the place of the origin, and the signs are turned: the -5 and -50
        // of the first movement become 5 and 50 here, so the two cancel out over both places.
        t->FieldByName(QStringLiteral("CODMUL")).SetValue(campo("CODMULPARA").Value());
        t->FieldByName(QStringLiteral("QTDMOV")).SetAsFloat(-campo("QTDMOV").AsFloat());
        t->FieldByName(QStringLiteral("VLRMOV")).SetAsFloat(-campo("VLRMOV").AsFloat());
        t->Post();
    }
}

// Returns false when the batch is still unsaved and true when it was saved or turned out to be
// empty. closeEvent relies on this to decide whether the window may close. The steps that can
// refuse come before PassoGravacao, which is the first to change the rows.
bool TFrmLcto::Grava()
{
    m_gravou = false;
    // A value still open in a grid cell is saved with the rest.
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Lancamento;
    // Posts the row still being typed, so the loops below find it; a blank one is dropped by
    // LancamentoAfterPost.
    q->CheckBrowseMode();
    if (!VerificaRegraIntercambio(m_dm->Conexao(), QStringLiteral("MOV"), riIncluir)) {
        MostraMensagem(S("Não é possível incluir lançamentos no estoque"), QStringLiteral("Aviso"), 2);
        ModoSalva();
        return false;
    }
    // Receiving halves left from an earlier attempt would be written again next to the new ones,
    // so the save starts without them.
    m_dm->LimpaTransferencia();
    m_carimbo = QDateTime();
    // Keeps two things in step for as long as it lives: the reactions to fields and posts are off
    // and the grid is not redrawn. The destructor undoes both, so each early return and exception
    // leaves the window usable.
    struct Gravando {
        TFrmLcto* f;
        explicit Gravando(TFrmLcto* j) : f(j)
        {
            f->m_gravando = true;
            f->m_dm->Lancamento->DisableControls();
        }
        ~Gravando()
        {
            f->m_dm->Lancamento->EnableControls();
            f->m_gravando = false;
        }
    };
    {
        Gravando g(this);
        if (!VerificaLinhas())
            return false;
    }
    // Runs between the two blocks and not inside one, so the grid is live again while the user is
    // asked about missing stock. An empty batch has nothing to check.
    if (!q->IsEmpty() && !ConfirmaEstoque())
        return false;
    int registros = 0;
    {
        Gravando g(this);
        PassoGravacao();
        if (q->IsEmpty()) {
            MostraMensagem(S("Nenhum registro foi incluído"), QStringLiteral("Aviso"), 2);
            ModoSalva();
            return true;
        }
        // Counted before the write and the reopening. A transfer counts twice, because it makes
        // two movements: two entries and one transfer give 3 + 1 = 4.
        registros = q->RecordCount() + m_dm->Transferencia->RecordCount();
        m_erroTratado = false;
        try {
            m_dm->Grava();
        } catch (const Exception& e) {
            // Everything was rolled back; the batch stays as typed for another try.
            m_dm->LimpaTransferencia();
            // The error may already have been explained through OnErrorAtualizacao during the
            // write. Another failure, for which that handler was not called, is shown here.
            if (!m_erroTratado)
                TrataErroGravacao(*q, e);
            return false;
        }
    }
    m_gravou = true;
    MostraMensagem(QString::number(registros) + QStringLiteral(" registro(s) incluso(s)"), QStringLiteral("Aviso"), 2);
    // Printing comes before the batch is opened again, since the report works on the same data
    // module, whose rows are replaced next.
    if (m_imprime)
        Imprime();
    m_dm->AbreLancamento();
    m_dm->LimpaTransferencia();
    PreparaGrade();
    return true;
}

void TFrmLcto::TrataErroGravacao(TZQuery& q, const Exception& e)
{
    // The program's database-error handling explains it; without one, the error box.
    m_erroTratado = true;
    // The flag is set before the handler runs, so it holds even when the handler leaves by an
    // exception. EAbort is swallowed; an exception of another type travels on to the caller.
    if (const TTratamentoErroAtualizacao& trata = TratamentoErroAtualizacaoPadrao()) {
        // The handler ends with a silent stop; the save stops here anyway.
        try {
            trata(q, e);
        } catch (const EAbort&) {
        }
    } else
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
}

void TFrmLcto::Imprime()
{
    // The form for the standard layout is created by the function passed here, on the same data
    // module as the window. m_modelo is empty for that layout and holds the chosen template's path
    // otherwise.
    QWidget* formulario = nullptr;
    TdmLcto* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmImpLan(dm); }, formulario, QStringLiteral("rpLanEst"),
        QStringLiteral("dsLanEst"), ObtemCaminhoRelatorio(pmImprime->RBList.value(0), m_modelo), QString(), QString(),
        QString(), QString(), QString(), QString(), false, true, QString());
    janela->exec();
    delete janela;
}

void TFrmLcto::btOkClick() { Grava(); }

// Back to saving without printing, its menu item checked.
void TFrmLcto::ModoSalva()
{
    m_imprime = false;
    Salva->setChecked(true);
    SalvaImprime->setChecked(false);
}

void TFrmLcto::SalvaClick()
{
    ModoSalva();
    btOkClick();
}

// The choice stays in force: m_imprime and the check mark are kept after the save, so the next
// plain click on the button saves and prints again, until Salva is chosen or the save falls back
// to it.
void TFrmLcto::PadraoClick()
{
    m_imprime = true;
    m_modelo.clear();
    Salva->setChecked(false);
    SalvaImprime->setChecked(true);
    btOkClick();
}

void TFrmLcto::mnLanEstRBEventItem(QAction*)
{
    // Works like the standard entry, but keeps the path of the template chosen, which later saves
    // go on using.
    m_imprime = true;
    m_modelo = pmImprime->CaminhoEscolhido();
    Salva->setChecked(false);
    SalvaImprime->setChecked(true);
    btOkClick();
}

// ---------------------------------------------------------------- rows from documents, partition

void TFrmLcto::AdicionaItensDocumento(const QVector<TItemDocumento>& itens)
{
    // A cell still open belongs to the row the user was on, so it is written there before new rows
    // are added.
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Lancamento;
    for (const TItemDocumento& i : itens) {
        // Posts the row of the previous round before the next one is appended. After the loop the
        // last row stays open, so the user can go on editing it.
        q->CheckBrowseMode();
        AcrescentaLinha();
        ProtegeDescricao(false);
        MotivoCloseUp();
        q->FieldByName(QStringLiteral("VLRDIG")).ReadOnly = false;
        Escreve(QStringLiteral("VLRDIG"), i.VLRDIG);
        Escreve(QStringLiteral("QTDDIG"), i.QTDDIG);
        Escreve(QStringLiteral("REFERENCIA"), i.REFPRO);
        Escreve(QStringLiteral("USALOT"), i.USALOT);
        Escreve(QStringLiteral("REFPRO"), i.REFPRO);
        Escreve(QStringLiteral("LOT_FILMAT"), i.FILMAT);
        Escreve(QStringLiteral("LOT_CODMAT"), i.CODMAT);
        Escreve(QStringLiteral("LOT_CODCOR"), i.CODCOR);
        Escreve(QStringLiteral("LOT_CODTAM"), i.CODTAM);
        // Finds the product by the reference just written and fills in its key, description and
        // price. The quantity is written earlier because this call checks it against the product's
        // multiple.
        ReferenciaExit();
        // The total was opened for the document's value; from here on the reason decides again
        // whether the user may type it.
        q->FieldByName(QStringLiteral("VLRDIG")).ReadOnly =
            q->FieldByName(QStringLiteral("LANEDI")).AsString().trimmed() != QLatin1String("T");
        ProtegeDescricao(true);
    }
}

void TFrmLcto::btBuscaVenClick()
{
    GravaEdicaoPendente(this);
    QString filial, serie, ecf, numero;
    int cnt = 0;
    // Leaving the search without a document adds nothing, and the batch stays as it was.
    if (!CriaFrmLocalizaNF()->LocalizaNotaFiscal(filial, serie, ecf, numero, cnt))
        return;
    AdicionaItensDocumento(m_dm->ItensNota(filial, serie, ecf, numero, cnt));
}

void TFrmLcto::btBuscaComClick()
{
    GravaEdicaoPendente(this);
    QString filial, sequencia;
    TfrmAchaCom* busca = CriaFrmAchaCom();
    if (!busca->LocalizaCompra(filial, sequencia))
        return;
    QString filfor, codfor, codser, subser, numnot;
    // The search returns the purchase's branch and sequence; the supplier and the document's
    // numbers are read in a second step, and without them no items are fetched.
    if (!busca->ObtemDadosCompra(filial, sequencia, filfor, codfor, codser, subser, numnot))
        return;
    const QVector<TItemDocumento> itens = m_dm->ItensCompra(filial, sequencia, filfor, codfor, codser, subser, numnot);
    // The items belong to one document, so the first speaks for the rest. An empty list passes the
    // test and simply adds no rows.
    if (!itens.isEmpty() && itens.first().FINNFE == QLatin1String("2")) {
        MostraMensagem(S("Não é possível fazer lançamentos com base em Nota Complementar."), QStringLiteral("Aviso"), 1);
        return;
    }
    AdicionaItensDocumento(itens);
}

void TFrmLcto::btParticionarClick()
{
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Lancamento;
    q->CheckBrowseMode();
    if (q->IsEmpty())
        return;
    QInputDialog caixa(this);
    caixa.setObjectName(QStringLiteral("InputDivisoes"));
    caixa.setWindowTitle(QStringLiteral("Particionamento de itens"));
    caixa.setLabelText(S("Digite o número de divisões"));
    caixa.setTextValue(QStringLiteral("1"));
    // Cancelling counts as 1, which rebuilds the row once with its amounts undivided.
    const QString texto = caixa.exec() == QDialog::Accepted ? caixa.textValue() : QStringLiteral("1");
    QString erro;
    const int n = LeDivisoesParticao(texto, erro);
    // Zero means that the text was not a usable number of divisions, and erro says why. It also
    // keeps a zero out of the divisions below.
    if (n == 0) {
        MostraMensagem(erro, QStringLiteral("Erro"), 0);
        return;
    }
    QVariantMap guardado;
    // The sub-stocks travel with their names (each new row's own, not the defaults').
    for (const char* campo : {"CODFIL", "TIPLAN", "REFERENCIA", "DOCUME", "QTDDIG", "VLRDIG", "OBSERV", "NUMEXT", "CODMUL",
                              "MULORI", "CODMULPARA", "MULDES", "USUDES", "FILDES", "CODDES", "USUORI", "FILORI", "CODORI"})
        guardado[QString::fromLatin1(campo)] = q->FieldByName(QString::fromLatin1(campo)).Value();
    // Read before the row is deleted, like the values above; afterwards they can no longer be
    // taken from the query.
    const QVariant vlrunt = q->FieldByName(QStringLiteral("VLRUNT")).Value();
    q->Delete();
    for (int i = 0; i < n; ++i) {
        q->CheckBrowseMode();
        AcrescentaLinha();
        ProtegeDescricao(false);
        // The order follows what each step needs: first the branch and the reason, which decide
        // the kind of price, then the reference, which loads the product and its price, and last
        // the original price and the divided amounts over what was loaded.
        EscreveForcado(QStringLiteral("CODFIL"), guardado.value(QStringLiteral("CODFIL")));
        Escreve(QStringLiteral("TIPLAN"), guardado.value(QStringLiteral("TIPLAN")));
        if (!guardado.value(QStringLiteral("TIPLAN")).toString().trimmed().isEmpty())
            MotivoCloseUp();
        Escreve(QStringLiteral("REFERENCIA"), guardado.value(QStringLiteral("REFERENCIA")));
        if (!guardado.value(QStringLiteral("REFERENCIA")).toString().trimmed().isEmpty())
            ReferenciaExit();
        q->FieldByName(QStringLiteral("VLRUNT")).ReadOnly = false;
        Escreve(QStringLiteral("VLRUNT"), vlrunt);
        q->FieldByName(QStringLiteral("VLRDIG")).ReadOnly = false;
        const QVariant total = guardado.value(QStringLiteral("VLRDIG"));
        // Each row gets an equal share: 9 pieces worth 90 in 3 divisions are written as 3 and 30.
        // A null amount stays null and does not become zero.
        Escreve(QStringLiteral("VLRDIG"), total.isNull() ? QVariant() : QVariant(total.toDouble() / n));
        const QVariant qtd = guardado.value(QStringLiteral("QTDDIG"));
        Escreve(QStringLiteral("QTDDIG"), qtd.isNull() ? QVariant() : QVariant(qtd.toDouble() / n));
        // Written last, because the reason handling above may clear the transfer fields and the
        // new row starts with the defaults from above the grid. The original row's values replace
        // both.
        for (const char* campo : {"DOCUME", "OBSERV", "NUMEXT", "CODMUL", "MULORI", "CODMULPARA", "MULDES", "USUDES",
                                  "FILDES", "CODDES", "USUORI", "FILORI", "CODORI"})
            Escreve(QString::fromLatin1(campo), guardado.value(QString::fromLatin1(campo)));
        ProtegeDescricao(true);
    }
}
