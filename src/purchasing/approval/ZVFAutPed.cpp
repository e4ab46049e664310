/*
 * Searches purchase and replenishment orders, lets their status and remarks be edited in a grid,
 * and saves or discards the lot. The form alternates between two states: EstadoPesquisa opens the
 * criteria for input, and a successful btPesquisarClick locks them while the list is open; OK and
 * Cancel both close the datasets and go back. The data module holds the datasets behind both
 * grids, and its cursor and value signals drive the permissions, footers and detail labels. The
 * enabled state of the buttons doubles as the form's state, which the shortcut keys and closeEvent
 * read.
 */
#include "ZVFAutPed.h"

#include "ZVCGrade.h"
#include "ZVDAutPed.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFVerbasMensais.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVUNomeFornecedor.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// Built during static initialisation, with a factory that passes only the parent; a form made this
// way therefore creates its own data module.
static TRegistraJanela s_registro("frmAutPed", [](QWidget* pai) -> QWidget* { return new TfrmAutPed(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
// Shared by both branch combos, so that supplier branch and order branch are picked from the same
// list.
constexpr int IndiceDominioFiliais = 31;
}

// A data module passed in is used as it is; otherwise one is created as a child of the form and
// destroyed with it. m_dm has to be set before MontaTela, which binds the grids and signals to its
// datasets.
TfrmAutPed::TfrmAutPed(QWidget* pai, TdmAutPed* dm) : QWidget(pai), m_dm(dm ? dm : new TdmAutPed(this))
{
    setObjectName(QStringLiteral("frmAutPed"));
    setWindowTitle(U("Autorização de Pedidos"));
    MontaTela();
    // Created after MontaTela on purpose of order: PreparaAbertura installs the key filter on
    // every child widget found at that moment, so the budget window's controls stay outside it and
    // F4, F12 or Escape pressed there do not act on this form.
    m_verbas = new TfrmVerbasMensais(m_dm, this);
    // Makes the child a window of its own while the form still owns it.
    m_verbas->setWindowFlag(Qt::Window);
}

TfrmAutPed::~TfrmAutPed() = default;

// The order matters. LigaComandos connects widgets that the Monta methods create, and
// PreparaAbertura fills the controls last, with the signals already live: adding the buyers, for
// instance, already runs AplicaComprador, which is harmless to the list because nothing is open
// yet.
void TfrmAutPed::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    MontaCriterios(raiz);
    MontaFiltro(raiz);
    MontaBotoes(raiz);
    MontaGrades(raiz);
    LigaComandos();
    PreparaAbertura();
}

// The search conditions.
void TfrmAutPed::MontaCriterios(QVBoxLayout* raiz)
{
    gbCriterios = new QGroupBox(U("Condições de Busca"), this);
    gbCriterios->setObjectName(QStringLiteral("gbCriterios"));
    auto* g = new QGridLayout(gbCriterios);
    const auto ck = [&](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, gbCriterios);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    const auto combo = [&](const char* nome) {
        auto* c = new QComboBox(gbCriterios);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    // A tamanho of 0 keeps the default maximum length of QLineEdit.
    const auto edit = [&](const char* nome, int tamanho) {
        auto* e = new QLineEdit(gbCriterios);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho)
            e->setMaxLength(tamanho);
        return e;
    };
    ckParceiro = ck("ckParceiro", U("Código"));
    cbFilFor = combo("cbFilFor");
    // The limit equals the width to which edCodForExit pads the code; change both together. The
    // same holds for edNumPed and its padding to 8.
    edCodFor = edit("edCodFor", 6);
    btCodFor = new QToolButton(gbCriterios);
    btCodFor->setObjectName(QStringLiteral("btCodFor"));
    btCodFor->setText(QStringLiteral("..."));
    edNomFor = edit("edNomFor", 0);
    edNomFor->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Parceiro:"), gbCriterios), 0, 0);
    g->addWidget(ckParceiro, 0, 1);
    g->addWidget(cbFilFor, 0, 2);
    g->addWidget(edCodFor, 0, 3);
    g->addWidget(btCodFor, 0, 4);
    g->addWidget(edNomFor, 0, 5, 1, 3);
    ckSituacao = ck("ckSituacao", U("Situação:"));
    // Ticked and locked because the status condition cannot be switched off: the three boxes
    // beside it choose the statuses, and btPesquisarClick insists on at least one.
    ckSituacao->setChecked(true);
    ckSituacao->setEnabled(false);
    chkAberto = ck("chkAberto", QStringLiteral("Em aberto"));
    chkAutorizado = ck("chkAutorizado", QStringLiteral("Autorizado"));
    chkReprovado = ck("chkReprovado", QStringLiteral("Reprovado"));
    g->addWidget(ckSituacao, 1, 1);
    g->addWidget(chkAberto, 1, 2);
    g->addWidget(chkAutorizado, 1, 3);
    g->addWidget(chkReprovado, 1, 4);
    ckPedido = ck("ckPedido", U("Nº do Pedido"));
    cbFilPed = combo("cbFilPed");
    edNumPed = edit("edNumPed", 8);
    g->addWidget(ckPedido, 2, 1);
    g->addWidget(cbFilPed, 2, 2);
    g->addWidget(edNumPed, 2, 3);
    ckPedFor = ck("ckPedFor", U("Nº do Pedido do Fornecedor"));
    edPedFor = edit("edPedFor", 8);
    g->addWidget(new QLabel(QStringLiteral("Pedido do Fornecedor"), gbCriterios), 3, 0);
    g->addWidget(ckPedFor, 3, 1);
    g->addWidget(edPedFor, 3, 2);
    ckPeriodo = ck("ckPeriodo", U("Período:"));
    dtInicial = new QDateEdit(gbCriterios);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtFinal = new QDateEdit(gbCriterios);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    g->addWidget(ckPeriodo, 4, 1);
    g->addWidget(dtInicial, 4, 2);
    g->addWidget(dtFinal, 4, 3);
    ckTipo = ck("ckTipo", QStringLiteral("Tipo"));
    cbTipo = combo("cbTipo");
    // The item data, not the text, goes into the search filter. "R" is also the TIPPED value that
    // the permission checks compare with.
    cbTipo->addItem(QStringLiteral("Pedido"), QStringLiteral("P"));
    cbTipo->addItem(U("Pedido de Reposição"), QStringLiteral("R"));
    g->addWidget(new QLabel(QStringLiteral("Tipo de Pedido"), gbCriterios), 5, 0);
    g->addWidget(ckTipo, 5, 1);
    g->addWidget(cbTipo, 5, 2);
    cbOrdenacao = combo("cbOrdenacao");
    // The position in this list is what the search receives as its ordering (0 for "Data x
    // Documento" up to 3 for "Documento"), so inserting or moving an entry changes the meaning of
    // the number.
    cbOrdenacao->addItems({QStringLiteral("Data x Documento"), QStringLiteral("Nome Fantasia x Documento"),
                           U("Razão Social x Documento"), QStringLiteral("Documento")});
    g->addWidget(new QLabel(U("Ordenação"), gbCriterios), 6, 0);
    g->addWidget(cbOrdenacao, 6, 2, 1, 2);
    raiz->addWidget(gbCriterios);
}

// The buyer filter.
void TfrmAutPed::MontaFiltro(QVBoxLayout* raiz)
{
    // The buyer filter works on the listed orders: it stays enabled while they are shown.
    auto* gbFiltro = new QGroupBox(QStringLiteral("Filtro"), this);
    gbFiltro->setObjectName(QStringLiteral("gbFiltro"));
    auto* lf = new QHBoxLayout(gbFiltro);
    ckComprador = new QCheckBox(QStringLiteral("Comprador"), gbFiltro);
    ckComprador->setObjectName(QStringLiteral("ckComprador"));
    cbComprador = new QComboBox(gbFiltro);
    cbComprador->setObjectName(QStringLiteral("cbComprador"));
    lf->addWidget(ckComprador);
    lf->addWidget(cbComprador, 1);
    raiz->addWidget(gbFiltro);
}

// The commands.
void TfrmAutPed::MontaBotoes(QVBoxLayout* raiz)
{
    auto* botoes = new QHBoxLayout;
    const auto botao = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btPesquisar = botao("btPesquisar", QStringLiteral("&Pesquisar"));
    btCancelar = botao("btCancelar", QStringLiteral("&Cancelar"));
    btOK = botao("btOK", QStringLiteral("O&K"));
    btVerbas = botao("btVerbas", QStringLiteral("&Verbas"));
    btDetalhe = botao("btDetalhe", U("Ativa exibição detalhada"));
    // Checkable, because the handlers work on the toggled signal and its on/off value.
    btDetalhe->setCheckable(true);
    btDetalheProduto = botao("btDetalheProduto", U("Ativa exibição detalhada"));
    btDetalheProduto->setCheckable(true);
    botoes->addStretch();
    raiz->addLayout(botoes);
}

// The orders and the items of the current order.
void TfrmAutPed::MontaGrades(QVBoxLayout* raiz)
{
    lbFornecedor = new QLabel(this);
    lbFornecedor->setObjectName(QStringLiteral("lbFornecedor"));
    lbFornecedor->hide();
    raiz->addWidget(lbFornecedor);
    auto* divisor = new QSplitter(Qt::Vertical, this);
    gdPedidos = new TZGrade(divisor);
    gdPedidos->setObjectName(QStringLiteral("gdPedidos"));
    gdPedidos->AllowInsert = false;
    gdPedidos->AllowDelete = false;
    // Each entry holds field, width, title and a flag, separated by tabs. The flag is F just for
    // FLGEST and OBSERV, the two columns that AtualizaPermissaoLinha opens for editing.
    gdPedidos->SetSelected({U("FLGEST\t12\tSituação\tF"), U("NOMCLI\t30\tNome ou~Razão Social\tT"),
                            QStringLiteral("ULTNOM\t20\tSobrenome ou~Nome Fantasia\tT"), QStringLiteral("CODFIL\t4\tFilial\tT"),
                            U("NUMPED\t10\tNúmero~Pedido\tT"), U("PEDFOR\t10\tNº do Pedido~do Fornecedor\tT"),
                            QStringLiteral("DESPED\t10\tTipo\tT"), QStringLiteral("DATPED\t12\tData~Pedido\tT"),
                            U("VLRLIQ\t14\tValor~Líquido\tT"), QStringLiteral("VLRTOT\t14\tValor~Total\tT"),
                            QStringLiteral("DESMOE\t10\tMoeda\tT"), U("OBSERV\t40\tObservação\tF"),
                            QStringLiteral("APEUSU\t15\tComprador\tT")});
    TZEditorColuna situacao;
    situacao.tipo = TZEditorColuna::ecLista;
    // itens and valores run in parallel: choosing "Autorizado", the second text, stores "2", the
    // second value. AtualizaRodapes tests for that "2", so a change here has to reach it too.
    situacao.itens = {QStringLiteral("Em Aberto"), QStringLiteral("Autorizado"), QStringLiteral("Reprovado")};
    situacao.valores = {QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("0")};
    gdPedidos->DefineEditorColuna(QStringLiteral("FLGEST"), situacao);
    gdPedidos->SetDataSet(m_dm->qrDin_Pedido);
    // Paints the editable cells in the input colour and the others in the button colour. The test
    // has to match AtualizaPermissaoLinha, or the colours would promise an edit that the field
    // refuses. With permission 73 on an order whose TIPPED is not "R", FLGEST and OBSERV get the
    // Base colour while VLRTOT keeps the Button colour.
    gdPedidos->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qrDin_Pedido;
        const bool pode = TemPermissao(q->FieldByName(QStringLiteral("TIPPED")).AsString() == QLatin1String("R") ? 264 : 73);
        const bool editavel = pode && (campo == QLatin1String("FLGEST") || campo == QLatin1String("OBSERV"));
        a.fundo = editavel ? palette().color(QPalette::Base) : palette().color(QPalette::Button);
    };
    gdItens = new TZGrade(divisor);
    gdItens->setObjectName(QStringLiteral("gdItens"));
    gdItens->ReadOnly = true;
    gdItens->Editing = false;
    gdItens->AllowInsert = false;
    gdItens->AllowDelete = false;
    gdItens->SetSelected({QStringLiteral("ORDITE\t5\tItem\tT"), QStringLiteral("QTDPED\t12\tQuantidade~Pedida\tT"),
                          U("VALCON\t12\tFator de~Conversão\tT"), QStringLiteral("QTDITE\t12\tQuantidade~Movimentada\tT"),
                          QStringLiteral("QTDCAN\t12\tQtd. Cancelada\tT"), QStringLiteral("VLRITE\t12\tValor\tT"),
                          U("CODBUS\t15\tReferência\tT"), U("DESMAT\t30\tDescrição\tT"),
                          U("ESPMAT\t20\tEspecificação\tT"), U("ITEDIV\t12\tDivisão\tT"), QStringLiteral("ITESUB\t12\tSub-Divisão\tT")});
    gdItens->SetDataSet(m_dm->LocalizaItens);
    lbProduto = new QLabel(this);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    lbProduto->hide();
    // The stretch of 1 gives the spare height to the grids; the product label, created earlier,
    // lands below them.
    raiz->addWidget(divisor, 1);
    raiz->addWidget(lbProduto);
}

// The commands and the datasets' signals.
void TfrmAutPed::LigaComandos()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btVerbas, &QPushButton::clicked, this, [this] { btVerbasClick(); });
    // Detailed view moves both supplier names out of the grid into the label above it. The label
    // must be made visible before AtualizaDetalhes runs, since that method fills visible labels
    // only.
    connect(btDetalhe, &QPushButton::toggled, this, [this](bool on) {
        btDetalhe->setToolTip(on ? U("Desativa exibição detalhada") : QString());
        m_dm->qrDin_Pedido->FieldByName(QStringLiteral("NOMCLI")).Visible = !on;
        m_dm->qrDin_Pedido->FieldByName(QStringLiteral("ULTNOM")).Visible = !on;
        lbFornecedor->setVisible(on);
        gdPedidos->AtualizaColunas();
        AtualizaDetalhes();
    });
    // The counterpart for the items: reference and description go to the label below the grid. A
    // field that the dataset does not have is skipped.
    connect(btDetalheProduto, &QPushButton::toggled, this, [this](bool on) {
        btDetalheProduto->setToolTip(on ? U("Desativa exibição detalhada") : QString());
        for (const char* c : {"CODBUS", "DESMAT"})
            if (TZField* f = m_dm->LocalizaItens->FindField(QString::fromLatin1(c)))
                f->Visible = !on;
        lbProduto->setVisible(on);
        gdItens->AtualizaColunas();
        AtualizaDetalhes();
    });
    connect(btCodFor, &QToolButton::clicked, this, [this] {
        // fil starts from the chosen branch and both variables are overwritten by the search; they
        // are taken over only when it returns true, so a cancelled search leaves the criteria
        // alone.
        QString fil = cbFilFor->currentData().toString(), cod;
        if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
            cbFilFor->setCurrentIndex(cbFilFor->findData(fil));
            edCodFor->setText(cod);
            edCodFor->setModified(false);
            edNomFor->setText(NomeFornecedor(m_dm->Conexao(), fil, cod));
        }
    });
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] { edCodForExit(); });
    // Pads the number with blanks on the left to 8 characters, so "123" becomes five blanks and
    // "123". An empty field stays empty, which lets btPesquisarClick still detect it.
    connect(edNumPed, &QLineEdit::editingFinished, this, [this] {
        if (!edNumPed->text().trimmed().isEmpty())
            edNumPed->setText(PreencheEsquerda(edNumPed->text().trimmed(), QLatin1Char(' '), 8));
    });
    connect(ckComprador, &QCheckBox::toggled, this, [this] { AplicaComprador(); });
    connect(cbComprador, &QComboBox::currentIndexChanged, this, [this] { AplicaComprador(); });
    // Neighbouring rows may be of different order types, so the edit permission has to be worked
    // out again at each move.
    connect(m_dm->qrDin_Pedido, &TZQuery::CursorMovido, this, [this] {
        AtualizaPermissaoLinha();
        AtualizaDetalhes();
    });
    connect(m_dm->LocalizaItens, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhes(); });
    // Follows status changes: the row's current FLGEST is copied to its OLDFLGEST and the totals
    // are summed again. The test on the field name lets other columns pass without work, and would
    // also end the chain should the write to OLDFLGEST raise this signal again.
    connect(m_dm->qrDin_Pedido, &TZQuery::ValorAlterado, this, [this](int linha, int coluna, const QVariant&) {
        TZQuery* q = m_dm->qrDin_Pedido;
        if (q->Fields(coluna).FieldName().compare(QLatin1String("FLGEST"), Qt::CaseInsensitive) != 0)
            return;
        q->DefineValorMemoria(linha, q->IndiceCampo(QStringLiteral("OLDFLGEST")), q->ValorLinha(linha, coluna));
        AtualizaRodapes();
    });
}

// The start-up values of the controls.
void TfrmAutPed::PreparaAbertura()
{
    PreencheComboDominio(cbFilFor, IndiceDominioFiliais);
    PreencheComboDominio(cbFilPed, IndiceDominioFiliais);
    // A branch missing from the list gives index -1, which leaves the combo without a selection; a
    // search by supplier or order number is then refused until a branch is chosen.
    cbFilFor->setCurrentIndex(cbFilFor->findData(FilialUsuario));
    cbFilPed->setCurrentIndex(cbFilPed->findData(FilialUsuario));
    m_dm->qrUsuarios->Open();
    // Each buyer carries branch and user code as a pair, because AplicaComprador needs both to
    // filter.
    for (TZQuery* u = m_dm->qrUsuarios; !u->Eof(); u->Next())
        cbComprador->addItem(u->FieldByName(QStringLiteral("NOMUSU")).AsString(),
                             QStringList{u->FieldByName(QStringLiteral("FILUSU")).AsString(),
                                         u->FieldByName(QStringLiteral("CODUSU")).AsString()});
    // A combo selects its first entry as soon as one is added; this clears it so that no buyer is
    // preselected.
    cbComprador->setCurrentIndex(-1);
    for (QCheckBox* c : {chkAberto, chkAutorizado, chkReprovado})
        c->setChecked(true);
    cbOrdenacao->setCurrentIndex(0);
    // The period comes from shared variables that closeEvent writes, so a reopened form shows the
    // dates last used. Without a valid value it falls back to today.
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    // Installs the window's key handling on the controls, walking up from each widget to the form
    // to leave out those that are, or lie inside, an item view or a text edit. These need Enter
    // and Escape for their own editing; a key they ignore climbs to their parents and is handled
    // there.
    for (QWidget* w : findChildren<QWidget*>()) {
        bool emGrade = false;
        for (QWidget* p = w; p && p != this && !emGrade; p = p->parentWidget())
            emGrade = qobject_cast<QAbstractItemView*>(p) != nullptr || qobject_cast<QTextEdit*>(p) != nullptr;
        if (!emGrade)
            w->installEventFilter(this);
    }
    EstadoPesquisa();
    resize(1100, 700);
}

// Runs when editing of the code ends. Only text typed by the user counts as modified, so codes set
// by the program, or a mere pass through the field, start no lookup. The code is padded on the
// left to 6 characters: "42" becomes four blanks and "42".
void TfrmAutPed::edCodForExit()
{
    if (!edCodFor->isModified() || edCodFor->text().trimmed().isEmpty())
        return;
    // Cleared before the lookup, so that a further editingFinished raised while it runs returns at
    // the test above.
    edCodFor->setModified(false);
    QString fil = cbFilFor->currentData().toString();
    QString cod = PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6);
    edCodFor->setText(cod);
    if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
        cbFilFor->setCurrentIndex(cbFilFor->findData(fil));
        edCodFor->setText(cod);
        edCodFor->setModified(false);
    }
    // Reads branch and code back from the controls and not from fil and cod, which may have been
    // altered by a lookup that returned false.
    edNomFor->setText(NomeFornecedor(m_dm->Conexao(), cbFilFor->currentData().toString(), edCodFor->text()));
}

// The filter applies only with the box ticked and a buyer selected; without a selection the item
// data gives an empty list, and two empty strings are passed instead. An open list has its totals
// recalculated, since the filter may change which rows count.
void TfrmAutPed::AplicaComprador()
{
    const QStringList chave = cbComprador->currentData().toStringList();
    if (ckComprador->isChecked() && chave.size() == 2)
        m_dm->FiltraComprador(chave[0], chave[1]);
    else
        m_dm->FiltraComprador(QString(), QString());
    if (m_dm->qrDin_Pedido->Active())
        AtualizaRodapes();
}

// Activation changes arrive both when the window gains and when it loses focus; isActiveWindow
// limits the name lookup to the gain, and an empty code needs none.
void TfrmAutPed::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The supplier may have been registered or renamed in another window meanwhile.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !edCodFor->text().trimmed().isEmpty())
        edNomFor->setText(NomeFornecedor(m_dm->Conexao(), cbFilFor->currentData().toString(), edCodFor->text()));
}

// ReadOnly belongs to the field and not to the row, so the flags hold for the current record only
// and must be set again whenever the cursor moves. TIPPED "R" asks for permission 264, any other
// value for 73.
void TfrmAutPed::AtualizaPermissaoLinha()
{
    TZQuery* q = m_dm->qrDin_Pedido;
    if (!q->Active() || q->IsEmpty())
        return;
    const bool pode = TemPermissao(q->FieldByName(QStringLiteral("TIPPED")).AsString() == QLatin1String("R") ? 264 : 73);
    q->FieldByName(QStringLiteral("FLGEST")).ReadOnly = !pode;
    q->FieldByName(QStringLiteral("OBSERV")).ReadOnly = !pode;
}

// Writes "NOMCLI - ULTNOM" and "CODBUS - DESMAT" into the labels. Hidden labels are skipped, which
// is why the toggle handlers call this again after showing them.
void TfrmAutPed::AtualizaDetalhes()
{
    TZQuery* q = m_dm->qrDin_Pedido;
    if (lbFornecedor->isVisible() && q->Active() && !q->IsEmpty())
        lbFornecedor->setText(q->FieldByName(QStringLiteral("NOMCLI")).AsString() + QStringLiteral(" - ")
                              + q->FieldByName(QStringLiteral("ULTNOM")).AsString());
    TZQuery* i = m_dm->LocalizaItens;
    if (lbProduto->isVisible() && i->Active() && !i->IsEmpty())
        lbProduto->setText(i->FieldByName(QStringLiteral("CODBUS")).AsString() + QStringLiteral(" - ")
                           + i->FieldByName(QStringLiteral("DESMAT")).AsString());
}

// Totals cover authorised orders only: with rows of 100.00 ("A"), 250.00 ("2") and 50.00 ("2"),
// the VLRTOT footer shows 300.00. Rows are read by index, so the loop does not step the cursor
// through the list. Sums stay in Currency and become a floating-point number just for formatting.
void TfrmAutPed::AtualizaRodapes()
{
    TZQuery* q = m_dm->qrDin_Pedido;
    Currency tot, liq;
    if (q->Active()) {
        const int flg = q->IndiceCampo(QStringLiteral("FLGEST"));
        for (int i = 0; i < q->RecordCount(); ++i) {
            if (q->ValorLinha(i, flg).toString() != QLatin1String("2"))
                continue;
            tot += CurrencyDeVariant(q->ValorLinha(i, q->IndiceCampo(QStringLiteral("VLRTOT"))));
            liq += CurrencyDeVariant(q->ValorLinha(i, q->IndiceCampo(QStringLiteral("VLRLIQ"))));
        }
    }
    gdPedidos->DefineTextoRodape(QStringLiteral("VLRTOT"), FormatFloat(QStringLiteral("#,##0.00"), tot.ParaReal()));
    gdPedidos->DefineTextoRodape(QStringLiteral("VLRLIQ"), FormatFloat(QStringLiteral("#,##0.00"), liq.ParaReal()));
}

// The reverse of the block at the end of btPesquisarClick; a button added to one belongs in the
// other. A disabled btOK also tells F12 and closeEvent that there is no list to save.
void TfrmAutPed::EstadoPesquisa()
{
    gbCriterios->setEnabled(true);
    btPesquisar->setEnabled(true);
    btCancelar->setEnabled(false);
    btVerbas->setEnabled(false);
    btOK->setEnabled(false);
}

void TfrmAutPed::btPesquisarClick()
{
    // F4 calls this method directly, also while a list is open. Without the test it would search
    // again over changes not yet saved.
    if (!btPesquisar->isEnabled())
        return;
    const auto erro = [](const QString& texto) { MostraMensagem(texto, QStringLiteral("Erro"), 0); };
    // Checked even when the period box is unticked. Equal dates pass and mean a single day.
    if (dtInicial->date() > dtFinal->date())
        return erro(U("Data inicial não pode ser maior que a data final!"));
    // A ticked condition needs both of its parts, branch and number; an unticked one may hold
    // anything.
    if (ckParceiro->isChecked() && (cbFilFor->currentData().toString().isEmpty() || edCodFor->text().trimmed().isEmpty()))
        return erro(QStringLiteral("Informe os dados do parceiro!"));
    if (ckPedido->isChecked() && (cbFilPed->currentData().toString().isEmpty() || edNumPed->text().trimmed().isEmpty()))
        return erro(QStringLiteral("Informe os dados do Pedido!"));
    if (cbOrdenacao->currentIndex() < 0)
        return erro(U("Informe a ordenação!"));
    if (!chkAberto->isChecked() && !chkAutorizado->isChecked() && !chkReprovado->isChecked())
        return erro(U("Informe ao menos uma situação!"));
    TFiltroAutPed f;
    // Values are copied whether or not their box is ticked; the flag beside them says if the
    // condition was chosen. The codes go untrimmed, because their leading blanks are part of the
    // padded key.
    f.parceiro = ckParceiro->isChecked();
    f.filfor = cbFilFor->currentData().toString();
    f.codfor = edCodFor->text();
    f.aberto = chkAberto->isChecked();
    f.autorizado = chkAutorizado->isChecked();
    f.reprovado = chkReprovado->isChecked();
    f.pedido = ckPedido->isChecked();
    f.codfil = cbFilPed->currentData().toString();
    f.numped = edNumPed->text();
    f.pedidoFornecedor = ckPedFor->isChecked();
    f.pedfor = edPedFor->text();
    f.periodo = ckPeriodo->isChecked();
    f.inicio = dtInicial->date();
    f.fim = dtFinal->date();
    f.tipo = ckTipo->isChecked();
    f.tipoPedido = cbTipo->currentData().toString();
    f.ordenacao = cbOrdenacao->currentIndex();
    try {
        // The buyer filter is set before the orders are opened, so the first list shown already
        // respects it.
        AplicaComprador();
        m_dm->AbrePedidos(f);
    } catch (const std::exception& e) {
        // A failed opening may leave either dataset open, so both are closed. The buttons have not
        // been touched yet and the form simply stays in the search state.
        m_dm->LocalizaItens->Close();
        m_dm->qrDin_Pedido->Close();
        // The project's Exception carries its text as a QString; other exceptions give only the
        // bytes of what().
        const auto* z = dynamic_cast<const Exception*>(&e);
        MostraMensagem(z ? z->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    if (m_dm->qrDin_Pedido->IsEmpty()) {
        m_dm->LocalizaItens->Close();
        m_dm->qrDin_Pedido->Close();
        MostraMensagem(U("Nenhuma pedido satisfaz a condição"), QStringLiteral("Erro"), 0);
        return;
    }
    // The columns are rebuilt now that the datasets are open; footers and the first row's
    // permission are then set explicitly.
    gdPedidos->AtualizaColunas();
    gdItens->AtualizaColunas();
    AtualizaRodapes();
    AtualizaPermissaoLinha();
    // Locks the criteria so that they keep describing the list on screen until OK or Cancel.
    gbCriterios->setEnabled(false);
    btPesquisar->setEnabled(false);
    btCancelar->setEnabled(true);
    btVerbas->setEnabled(true);
    btOK->setEnabled(true);
    gdPedidos->setFocus();
}

// Discards everything without asking; any question belongs to the caller. With no list open it
// merely restores the search state, so closeEvent can call it in either case.
void TfrmAutPed::btCancelarClick()
{
    TZQuery* q = m_dm->qrDin_Pedido;
    if (q->Active()) {
        // The row being edited is abandoned first, then the changes already held for other rows.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    m_dm->LocalizaItens->Close();
    q->Close();
    EstadoPesquisa();
}

// Success closes the list, failure leaves it open. closeEvent relies on this difference to learn
// whether the save worked.
void TfrmAutPed::btOKClick()
{
    TZQuery* q = m_dm->qrDin_Pedido;
    if (!q->Active()) {
        MostraMensagem(U("É preciso fazer uma pesquisa primeiro!"), QStringLiteral("Erro"), 0);
        return;
    }
    bool autorizou = false;
    try {
        autorizou = m_dm->Grava(FilialUsuario, CodigoUsuario);
    } catch (const std::exception& e) {
        // The list keeps its changes; the error says why.
        const auto* z = dynamic_cast<const Exception*>(&e);
        MostraMensagem(z ? z->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return;
    }
    // Only a notice: Grava has ended without an error, so the list closes all the same.
    if (!autorizou)
        MostraMensagem(QStringLiteral("Nenhum pedido foi autorizado!"), QStringLiteral("Aviso"), 1);
    m_dm->LocalizaItens->Close();
    q->Close();
    EstadoPesquisa();
}

void TfrmAutPed::btVerbasClick()
{
    if (!m_dm->qrDin_Pedido->Active()) {
        MostraMensagem(U("É preciso fazer uma pesquisa primeiro!"), QStringLiteral("Erro"), 0);
        return;
    }
    // Ends an edit in progress in the current row before the budget window opens.
    m_dm->qrDin_Pedido->CheckBrowseMode();
    // The first call starts at the current month; later calls start at the month that the view
    // reported last. Should it report an empty text, the next call begins at the current month
    // again.
    if (m_mesVerbas.isEmpty())
        m_mesVerbas = QDate::currentDate().toString(QStringLiteral("MM/yyyy"));
    QString mostrado;
    m_verbas->ApresentaVerbasMensais(m_mesVerbas, mostrado);
    m_mesVerbas = mostrado;
}

// Returns true when the key has been dealt with and must go no further. F4 and F12 count as dealt
// with even when their button is disabled.
bool TfrmAutPed::TeclaJanela(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: with a list open it drops the list and its changes, and only
        // the next press closes the window, through closeEvent.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts like Tab. Through the filter the line edit never sees the key, but losing the
        // focus raises its editingFinished, so edCodForExit and the padding of the order number
        // still run.
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// Sees keys before the control does; returning true keeps them from it. The cast is valid because
// the event type is tested first.
bool TfrmAutPed::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && TeclaJanela(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

// Covers keys that reach the form itself, on which the filter is not installed.
void TfrmAutPed::keyPressEvent(QKeyEvent* e)
{
    if (!TeclaJanela(e))
        QWidget::keyPressEvent(e);
}

// Asks only when a list is open and has changes. Cancel keeps the window, Yes saves, and any other
// answer goes on to discard the changes.
void TfrmAutPed::closeEvent(QCloseEvent* e)
{
    if (btOK->isEnabled() && m_dm->Alterado()) {
        const int r = MostraMensagem(U("Foram alterados dados das autorizações. Deseja gravar as alterações antes de sair da tela?"),
                                     QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            btOKClick();
            // The list is still open after btOKClick, so the save failed and its error was shown;
            // the window stays, with the changes in it.
            if (m_dm->qrDin_Pedido->Active()) {
                e->ignore();
                return;
            }
        }
    }
    // After a successful save the dataset is already closed and nothing remains to be undone.
    btCancelarClick();
    // Reached only when the window really closes; PreparaAbertura reads these dates for the next
    // form.
    DataInicialPeriodo = QDateTime(dtInicial->date(), QTime(0, 0));
    DataFinalPeriodo = QDateTime(dtFinal->date(), QTime(0, 0));
    QWidget::closeEvent(e);
}
