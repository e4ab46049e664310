/*
 * Searches purchase order items, lets the user mark rows and set a cancelled quantity on each, and
 * has the data module save the result. The window has two states: criteria enabled with no list
 * open, and list open with the criteria locked; a search that finds rows enters the second, and a
 * successful save or an undo returns to the first. The rows live in the data module's
 * qrDin_Produto, and whether that dataset is Active tells the methods which state holds. Its
 * ValorAlterado signal turns a changed mark into MarcaLinha, while m_marcando silences that path
 * when code writes the marks itself.
 */
#include "ZVFCancelaPedComp.h"

#include "ZVCGrade.h"
#include "ZVDCancelaPedComp.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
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
#include <QToolButton>
#include <QVBoxLayout>

// Being a static object, it hands over the window name and a factory during static initialisation.
// The factory passes no data module, so a window created this way builds its own.
static TRegistraJanela s_registro("frmCancelaPedComp", [](QWidget* pai) -> QWidget* { return new TfrmCancelaPedComp(pai); });

namespace {
// Captions with accents pass through here so that their bytes are read as UTF-8.
QString U(const char* t) { return QString::fromUtf8(t); }
constexpr int IndiceDominioFiliais = 31;
QString Texto(const std::exception& e)
{
    // Exception carries its text as a QString; the pointer cast gives null for other exception
    // types, and then the bytes of what() are read as UTF-8.
    const auto* z = dynamic_cast<const Exception*>(&e);
    return z ? z->Message() : QString::fromUtf8(e.what());
}
}

// A data module passed in is used as it is and this class does not delete it; with null, a new one
// is created and given this window.
TfrmCancelaPedComp::TfrmCancelaPedComp(QWidget* pai, TdmCancelaPedComp* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmCancelaPedComp(this))
{
    setObjectName(QStringLiteral("frmCancelaPedComp"));
    setWindowTitle(QStringLiteral("Cancela Itens de Pedido de Compra"));
    MontaTela();
}

TfrmCancelaPedComp::~TfrmCancelaPedComp() = default;

// The order matters: LigaComandos connects widgets and a dataset that the three builders have
// already touched, and PreparaAbertura comes last because it walks all the child widgets and sets
// the state of the buttons.
void TfrmCancelaPedComp::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    MontaCriterios(raiz);
    MontaBotoes(raiz);
    MontaGrade(raiz);
    LigaComandos();
    PreparaAbertura();
}

// The search conditions.
void TfrmCancelaPedComp::MontaCriterios(QVBoxLayout* raiz)
{
    gbCriterios = new QGroupBox(U("Condições de Busca"), this);
    gbCriterios->setObjectName(QStringLiteral("gbCriterios"));
    auto* g = new QGridLayout(gbCriterios);
    // These helpers give each widget an object name equal to its member name, so findChild can
    // reach it by that name.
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
    // A tamanho of 0 leaves the length at Qt's default; the two description fields use it together
    // with leitura, as code fills them and the user does not.
    const auto edit = [&](const char* nome, int tamanho, bool leitura = false) {
        auto* e = new QLineEdit(gbCriterios);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho)
            e->setMaxLength(tamanho);
        e->setReadOnly(leitura);
        return e;
    };
    const auto botao = [&](const char* nome) {
        auto* b = new QToolButton(gbCriterios);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        return b;
    };
    ckParceiro = ck("ckParceiro", U("Código"));
    cbFilFor = combo("cbFilFor");
    // Six characters is also the width edCodForExit pads the code to, so change both together.
    edCodFor = edit("edCodFor", 6);
    btCodFor = botao("btCodFor");
    edNomFor = edit("edNomFor", 0, true);
    g->addWidget(new QLabel(QStringLiteral("Parceiro:"), gbCriterios), 0, 0);
    g->addWidget(ckParceiro, 0, 1);
    g->addWidget(cbFilFor, 0, 2);
    g->addWidget(edCodFor, 0, 3);
    g->addWidget(btCodFor, 0, 4);
    g->addWidget(edNomFor, 0, 5, 1, 3);
    // One check box governs the whole line: btPesquisarClick copies it into the flags for branch,
    // order number and supplier's order number.
    ckPedido = ck("ckPedido", QStringLiteral("Filial"));
    cbFilPed = combo("cbFilPed");
    edNumPed = edit("edNumPed", 8);
    edPedFor = edit("edPedFor", 8);
    g->addWidget(new QLabel(QStringLiteral("Pedido:"), gbCriterios), 1, 0);
    g->addWidget(ckPedido, 1, 1);
    g->addWidget(cbFilPed, 1, 2);
    g->addWidget(new QLabel(U("Número do Pedido"), gbCriterios), 1, 3);
    g->addWidget(edNumPed, 1, 4);
    g->addWidget(new QLabel(U("Nº do Pedido do Fornecedor"), gbCriterios), 1, 5);
    g->addWidget(edPedFor, 1, 6);
    ckProduto = ck("ckProduto", U("Código"));
    cbFilMat = combo("cbFilMat");
    // Five characters, matching the padding width in edCodMatExit.
    edCodMat = edit("edCodMat", 5);
    btCodMat = botao("btCodMat");
    edDesMat = edit("edDesMat", 0, true);
    g->addWidget(new QLabel(QStringLiteral("Produto:"), gbCriterios), 2, 0);
    g->addWidget(ckProduto, 2, 1);
    g->addWidget(cbFilMat, 2, 2);
    g->addWidget(edCodMat, 2, 3);
    g->addWidget(btCodMat, 2, 4);
    g->addWidget(edDesMat, 2, 5, 1, 3);
    ckPeriodo = ck("ckPeriodo", U("Período:"));
    dtInicial = new QDateEdit(gbCriterios);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    dtFinal = new QDateEdit(gbCriterios);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    g->addWidget(ckPeriodo, 3, 1);
    g->addWidget(dtInicial, 3, 2);
    g->addWidget(dtFinal, 3, 3);
    // The position in this list is what goes into the filter as ordenacao: 0 none, 1 date, 2 trade
    // name, 3 company name. Reordering the entries changes the meaning of the number the data
    // module receives.
    cbOrdenacao = combo("cbOrdenacao");
    cbOrdenacao->addItems({QStringLiteral("Nenhum"), QStringLiteral("Data"), QStringLiteral("Nome Fantasia"), U("Razão Social")});
    g->addWidget(new QLabel(U("Ordenação"), gbCriterios), 4, 0);
    g->addWidget(cbOrdenacao, 4, 2);
    // Shown for information and not copied into the filter. Because it is disabled explicitly, it
    // stays disabled when EstadoPesquisa enables the group box around it.
    ckNaoTransmitidos = ck("ckNaoTransmitidos", U("Não Transmitidos"));
    ckNaoTransmitidos->setChecked(true);
    ckNaoTransmitidos->setEnabled(false);
    g->addWidget(new QLabel(U("Situação"), gbCriterios), 4, 3);
    g->addWidget(ckNaoTransmitidos, 4, 4);
    raiz->addWidget(gbCriterios);
}

// The commands.
void TfrmCancelaPedComp::MontaBotoes(QVBoxLayout* raiz)
{
    auto* botoes = new QHBoxLayout;
    // The button joins the row as soon as it is created, so the order of the calls below is the
    // order on screen.
    const auto pb = [&](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    btPesquisar = pb("btPesquisar", QStringLiteral("&Pesquisar"));
    btOK = pb("btOK", QStringLiteral("O&K"));
    btDesfaz = pb("btDesfaz", QStringLiteral("  &Desfaz  "));
    botoes->addSpacing(20);
    btInverte = pb("btInverte", U("Inverter seleção"));
    btMarcaTodos = pb("btMarcaTodos", QStringLiteral("Marcar todos"));
    btDesmarcaTodos = pb("btDesmarcaTodos", QStringLiteral("Desmarcar todos"));
    btCancelaTotal = pb("btCancelaTotal", U("Cancelar quantidade total pedida em aberto de todos os ítens marcados"));
    btSomenteMarcados = pb("btSomenteMarcados", QStringLiteral("Apresentar somente os item selecionados"));
    // Checkable, so the toggled signal carries the on or off state that LigaComandos works with.
    btSomenteMarcados->setCheckable(true);
    btDetalhe = pb("btDetalhe", U("Ativar exibição detalhada"));
    btDetalhe->setCheckable(true);
    botoes->addStretch();
    raiz->addLayout(botoes);
}

// The order items and the product panel.
void TfrmCancelaPedComp::MontaGrade(QVBoxLayout* raiz)
{
    gdItens = new TZGrade(this);
    gdItens->setObjectName(QStringLiteral("gdItens"));
    // Rows come from the search alone; the user changes the mark and the quantity but adds or
    // removes no row.
    gdItens->AllowInsert = false;
    gdItens->AllowDelete = false;
    gdItens->setToolTip(U("A quantidade cancelada é informada na unidade da quantidade movimentada."));
    // Each entry packs a field name, a width, a title and a T or F, separated by tabs. F stands
    // only on CANCELA and QTDCAN, the two columns the user edits.
    gdItens->SetSelected({QStringLiteral("CANCELA\t4\tCancelar\tF"), U("NOMCLI\t30\tRazão Social / Nome\tT"),
                          QStringLiteral("ULTNOM\t20\tNome Fantasia/ Sobrenome\tT"), U("NUMPED\t10\tNº do Pedido \tT"),
                          QStringLiteral("ORDITE\t5\tItem\tT"), QStringLiteral("QTDPED\t12\tQuantidade~Pedida\tT"),
                          U("VALCON\t12\tFator de~Conversão\tT"), QStringLiteral("QTDITE\t12\tQuantidade~Movimentada\tT"),
                          QStringLiteral("QTDCAN\t12\tQuantidade~Cancelada\tF"), QStringLiteral("QTDENT\t12\tQuantidade~Entregue\tT"),
                          U("VLRUNI\t12\tValor~Unitário Item\tT"), QStringLiteral("VLRITE\t12\tValor~Total Item\tT"),
                          U("REFPRO\t15\tReferência\tT"), U("DESMAT\t30\tDescrição\tT"), U("ESPMAT\t20\tEspecificação\tT"),
                          QStringLiteral("CODFIL\t4\tFilial\tT"), QStringLiteral("DATPED\t12\tData\tT"),
                          U("ITEDIV\t12\tDivisão\tT"), U("ITESUB\t12\tSubdivisão\tT")});
    gdItens->DefineColunaMarca(QStringLiteral("CANCELA"));
    gdItens->SetDataSet(m_dm->qrDin_Produto);
    // Colours tell what can be typed. On a marked row QTDCAN gets the normal background with black
    // text and the other cells get the button colour; on an unmarked row only the CANCELA cell is
    // coloured and the rest keep the grid's own look.
    gdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = m_dm->qrDin_Produto;
        const bool marcado = q->FieldByName(QStringLiteral("CANCELA")).AsString() == QLatin1String("T");
        if (campo == QLatin1String("CANCELA") || (marcado && campo != QLatin1String("QTDCAN"))) {
            a.fundo = palette().color(QPalette::Button);
        } else if (marcado) {
            a.fundo = palette().color(QPalette::Base);
            a.texto = QColor(Qt::black);
        }
    };
    raiz->addWidget(gdItens, 1);
    gbProduto = new QGroupBox(QStringLiteral("Produto"), this);
    gbProduto->setObjectName(QStringLiteral("gbProduto"));
    auto* lp = new QVBoxLayout(gbProduto);
    lbProduto = new QLabel(gbProduto);
    lbProduto->setObjectName(QStringLiteral("lbProduto"));
    lp->addWidget(lbProduto);
    // Stays hidden until btDetalhe is switched on; AtualizaDetalhe does nothing while it is
    // hidden.
    gbProduto->hide();
    raiz->addWidget(gbProduto);
}

// The commands and the dataset's signals.
void TfrmCancelaPedComp::LigaComandos()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btMarcaTodos, &QPushButton::clicked, this, [this] { Lista(0); });
    connect(btDesmarcaTodos, &QPushButton::clicked, this, [this] { Lista(1); });
    connect(btInverte, &QPushButton::clicked, this, [this] { Lista(2); });
    connect(btCancelaTotal, &QPushButton::clicked, this, [this] { Lista(3); });
    // A row still being edited must be settled before the filter changes. If it is refused, the
    // button goes back to its former position and the filter is left alone.
    connect(btSomenteMarcados, &QPushButton::toggled, this, [this](bool on) {
        try {
            m_dm->qrDin_Produto->CheckBrowseMode();
        } catch (const std::exception&) {
            // Without the blocker, putting the button back would emit toggled again and re-enter
            // this handler.
            QSignalBlocker b(btSomenteMarcados);
            btSomenteMarcados->setChecked(!on);
            return;
        }
        m_dm->SomenteMarcados(on);
        Ferramentas();
    });
    // Moves four fields between the grid and the panel: with the detail on, their columns are
    // hidden and the panel shows them for the current row; with it off, the columns return. Fields
    // that FindField does not find are skipped.
    connect(btDetalhe, &QPushButton::toggled, this, [this](bool on) {
        btDetalhe->setText(on ? U("Desativa exibição detalhada") : U("Ativar exibição detalhada"));
        for (const char* c : {"ESPMAT", "DESMAT", "ITEDIV", "ITESUB"})
            if (TZField* f = m_dm->qrDin_Produto->FindField(QString::fromLatin1(c)))
                f->Visible = !on;
        // Must precede AtualizaDetalhe, which returns at once while the panel is not visible.
        gbProduto->setVisible(on);
        gdItens->AtualizaColunas();
        AtualizaDetalhe();
    });
    connect(btCodFor, &QToolButton::clicked, this, [this] {
        // The search starts from the selected branch and an empty code, and writes its choice back
        // into both variables; they are used only when it returns true.
        QString fil = cbFilFor->currentData().toString(), cod;
        if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
            cbFilFor->setCurrentIndex(cbFilFor->findData(fil));
            edCodFor->setText(cod);
            // A cleared modified flag keeps edCodForExit from opening the search again when the
            // field later loses the focus.
            edCodFor->setModified(false);
            edNomFor->setText(NomeFornecedor(m_dm->Conexao(), fil, cod));
        }
    });
    connect(btCodMat, &QToolButton::clicked, this, [this] {
        QString fil = cbFilMat->currentData().toString(), cod;
        if (CriaFrmAchaPro()->LocalizaProduto(fil, cod)) {
            cbFilMat->setCurrentIndex(cbFilMat->findData(fil));
            edCodMat->setText(cod);
            edCodMat->setModified(false);
            edDesMat->setText(m_dm->DescricaoProduto(fil, cod));
        }
    });
    // Enter is taken by the event filter, which moves the focus on; the loss of focus then emits
    // editingFinished, so Enter, Tab and a click elsewhere all end in the same handler.
    connect(edCodFor, &QLineEdit::editingFinished, this, [this] { edCodForExit(); });
    connect(edCodMat, &QLineEdit::editingFinished, this, [this] { edCodMatExit(); });
    TZQuery* q = m_dm->qrDin_Produto;
    // Reacts to a changed mark only. Changes in other columns, and those made while m_marcando is
    // set, pass by.
    connect(q, &TZQuery::ValorAlterado, this, [this](int linha, int coluna, const QVariant& anterior) {
        TZQuery* d = m_dm->qrDin_Produto;
        if (m_marcando || d->Fields(coluna).FieldName().compare(QLatin1String("CANCELA"), Qt::CaseInsensitive) != 0)
            return;
        // Both sides are reduced to "is it T", so a change from an empty value to F counts as no
        // change and stops below.
        const bool marca = d->ValorLinha(linha, coluna).toString() == QLatin1String("T");
        if (marca == (anterior.toString() == QLatin1String("T")))
            return;
        if (btSomenteMarcados->isChecked()) {
            // While only the marked rows are shown the marks stay as they are.
            m_marcando = true;
            // The former value is written back with m_marcando set, so that a ValorAlterado raised
            // by this write is ignored.
            d->DefineValorMemoria(linha, coluna, anterior);
            m_marcando = false;
            return;
        }
        MarcaLinha(linha, marca);
    });
    // ReadOnly belongs to the QTDCAN field and not to a row, so it has to be set afresh each time
    // the cursor reaches another row.
    connect(q, &TZQuery::CursorMovido, this, [this] {
        AtualizaEdicaoLinha();
        AtualizaDetalhe();
    });
}

// The start-up values of the controls.
void TfrmCancelaPedComp::PreparaAbertura()
{
    for (QComboBox* c : {cbFilFor, cbFilPed, cbFilMat}) {
        // If the user's branch is not in the list, findData gives -1 and the combo stays without a
        // selection.
        PreencheComboDominio(c, IndiceDominioFiliais);
        c->setCurrentIndex(c->findData(FilialUsuario));
    }
    cbOrdenacao->setCurrentIndex(0);
    // The session's period is offered when it is set; otherwise both dates start at today.
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate());
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    // Climbs from each widget towards this window looking for an item view. Widgets in the grid
    // get no filter, so the grid handles Enter, Esc and F4 first while a cell is edited; the keys
    // it ignores still reach keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>()) {
        bool emGrade = false;
        for (QWidget* p = w; p && p != this && !emGrade; p = p->parentWidget())
            emGrade = qobject_cast<QAbstractItemView*>(p) != nullptr;
        if (!emGrade)
            w->installEventFilter(this);
    }
    EstadoPesquisa();
    resize(1100, 650);
}

// Runs when the supplier code loses the focus. An empty code just clears the name; a code the user
// typed is padded, offered to the supplier search and then given its name. A code set by the
// program is left alone because its modified flag is off.
void TfrmCancelaPedComp::edCodForExit()
{
    if (edCodFor->text().trimmed().isEmpty())
        edNomFor->clear();
    if (!edCodFor->isModified() || edCodFor->text().trimmed().isEmpty())
        return;
    // Cleared before the search opens: if that window takes the focus and editingFinished comes
    // again, the check above stops a second search.
    edCodFor->setModified(false);
    QString fil = cbFilFor->currentData().toString();
    // The code is filled with blanks on the left up to six characters, so "42" becomes "    42".
    QString cod = PreencheEsquerda(edCodFor->text().trimmed(), QLatin1Char(' '), 6);
    edCodFor->setText(cod);
    if (CriaFrmAchaPar()->LocalizaFornecedor(fil, cod)) {
        cbFilFor->setCurrentIndex(cbFilFor->findData(fil));
        edCodFor->setText(cod);
        edCodFor->setModified(false);
    }
    // Runs whether or not a supplier was chosen. It reads the controls and not the local
    // variables, so a cancelled search looks up the code as typed, and an accepted one looks up
    // the chosen branch and code.
    edNomFor->setText(NomeFornecedor(m_dm->Conexao(), cbFilFor->currentData().toString(), edCodFor->text()));
}

// Follows the same steps as edCodForExit, with a width of five and the description coming from the
// data module.
void TfrmCancelaPedComp::edCodMatExit()
{
    if (edCodMat->text().trimmed().isEmpty())
        edDesMat->clear();
    if (!edCodMat->isModified() || edCodMat->text().trimmed().isEmpty())
        return;
    // As with the supplier, the flag goes down before the search window can cause another
    // editingFinished.
    edCodMat->setModified(false);
    QString fil = cbFilMat->currentData().toString();
    QString cod = PreencheEsquerda(edCodMat->text().trimmed(), QLatin1Char(' '), 5);
    edCodMat->setText(cod);
    if (CriaFrmAchaPro()->LocalizaProduto(fil, cod)) {
        cbFilMat->setCurrentIndex(cbFilMat->findData(fil));
        edCodMat->setText(cod);
        edCodMat->setModified(false);
    }
    edDesMat->setText(m_dm->DescricaoProduto(cbFilMat->currentData().toString(), edCodMat->text()));
}

// Sets the controls for a window without a list. Callers close the dataset first, and nothing here
// touches it. btDetalhe is left as the user set it.
void TfrmCancelaPedComp::EstadoPesquisa()
{
    gbCriterios->setEnabled(true);
    btPesquisar->setEnabled(true);
    btOK->setEnabled(false);
    btDesfaz->setEnabled(false);
    {
        // The toggled handler would filter the dataset and call Ferramentas, which looks up
        // CANCELA by name; with no list open that must not run.
        QSignalBlocker b(btSomenteMarcados);
        btSomenteMarcados->setChecked(false);
    }
    for (QPushButton* b : {btInverte, btMarcaTodos, btDesmarcaTodos, btCancelaTotal, btSomenteMarcados})
        b->setEnabled(false);
}

// Call it only with the dataset open, because Ferramentas reads the CANCELA field. Locking the
// criteria keeps what is shown above the list equal to what the search used.
void TfrmCancelaPedComp::EstadoLista()
{
    gbCriterios->setEnabled(false);
    btPesquisar->setEnabled(false);
    btOK->setEnabled(true);
    btDesfaz->setEnabled(true);
    btSomenteMarcados->setEnabled(true);
    Ferramentas();
}

// While only marked rows are shown, the four bulk commands are disabled and the mark column is
// read-only, so no row can drop out of the filtered view through a changed mark.
void TfrmCancelaPedComp::Ferramentas()
{
    const bool livres = !btSomenteMarcados->isChecked();
    for (QPushButton* b : {btInverte, btMarcaTodos, btDesmarcaTodos, btCancelaTotal})
        b->setEnabled(livres && m_dm->qrDin_Produto->Active());
    m_dm->qrDin_Produto->FieldByName(QStringLiteral("CANCELA")).ReadOnly = !livres;
}

void TfrmCancelaPedComp::btPesquisarClick()
{
    // F4 arrives here through TeclaJanela even when the button is disabled; without this check it
    // would search again over a list with unsaved changes.
    if (!btPesquisar->isEnabled())
        return;
    TFiltroCancelaPedComp f;
    f.parceiro = ckParceiro->isChecked();
    f.filfor = cbFilFor->currentData().toString();
    f.codfor = edCodFor->text();
    f.filial = ckPedido->isChecked();
    f.codfil = cbFilPed->currentData().toString();
    f.pedido = ckPedido->isChecked();
    f.numped = edNumPed->text();
    f.pedidoFornecedor = ckPedido->isChecked();
    f.pedfor = edPedFor->text();
    f.produto = ckProduto->isChecked();
    f.filmat = cbFilMat->currentData().toString();
    f.codmat = edCodMat->text();
    f.periodo = ckPeriodo->isChecked();
    f.inicio = dtInicial->date();
    f.fim = dtFinal->date();
    f.ordenacao = cbOrdenacao->currentIndex();
    // A failed search shows its message and leaves the window in the search state with the
    // criteria as typed.
    try {
        m_dm->Abre(f);
    } catch (const std::exception& e) {
        MostraMensagem(Texto(e), QStringLiteral("Erro"), 0);
        return;
    }
    // An empty result is closed again, because an active dataset is what the other methods take as
    // a list on screen.
    if (m_dm->qrDin_Produto->IsEmpty()) {
        m_dm->qrDin_Produto->Close();
        MostraMensagem(U("Dados não encontrados para este filtro."), QStringLiteral("Aviso"), 1);
        return;
    }
    gdItens->AtualizaColunas();
    EstadoLista();
    // Sets QTDCAN for the row the list opens on, without waiting for the cursor to move.
    AtualizaEdicaoLinha();
    gdItens->setFocus();
}

// Lets the quantity be typed only on a row marked T. Lista and the search call it directly;
// otherwise it follows the cursor.
void TfrmCancelaPedComp::AtualizaEdicaoLinha()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active() || q->IsEmpty())
        return;
    q->FieldByName(QStringLiteral("QTDCAN")).ReadOnly = q->FieldByName(QStringLiteral("CANCELA")).AsString() != QLatin1String("T");
}

// Writes the four fields hidden from the grid into one line, separated by " - ". It leaves the old
// text when the panel is hidden or there is no row.
void TfrmCancelaPedComp::AtualizaDetalhe()
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!gbProduto->isVisible() || !q->Active() || q->IsEmpty())
        return;
    lbProduto->setText(q->FieldByName(QStringLiteral("ESPMAT")).AsString() + QStringLiteral(" - ")
                       + q->FieldByName(QStringLiteral("DESMAT")).AsString() + QStringLiteral(" - ")
                       + q->FieldByName(QStringLiteral("ITEDIV")).AsString() + QStringLiteral(" - ")
                       + q->FieldByName(QStringLiteral("ITESUB")).AsString());
}

// A row marked: its quantity can be typed (the focus goes there); unmarked: the quantity
// as read comes back and is read-only again.
void TfrmCancelaPedComp::MarcaLinha(int linha, bool marca)
{
    TZQuery* q = m_dm->qrDin_Produto;
    // Rows are counted from 0 in the signal and from 1 in RecNo, so linha 4 is record 5.
    if (q->RecNo() != linha + 1) {
        // The row being edited elsewhere is taken first; a refused one keeps the mark as it was.
        try {
            q->CheckBrowseMode();
        } catch (const std::exception&) {
            m_marcando = true;
            // The new mark is already stored when the signal arrives, so undoing it means writing
            // the opposite: F when the user had just marked, T when he had just unmarked.
            q->DefineValorMemoria(linha, q->IndiceCampo(QStringLiteral("CANCELA")), marca ? QStringLiteral("F") : QStringLiteral("T"));
            m_marcando = false;
            return;
        }
        q->SetRecNo(linha + 1);
    }
    TZField& can = q->FieldByName(QStringLiteral("QTDCAN"));
    if (marca) {
        can.ReadOnly = false;
        // The jump to the quantity is skipped while the grid is not on screen.
        if (!m_marcando && gdItens->isVisible()) {
            gdItens->VaiParaCampo(QStringLiteral("QTDCAN"));
            gdItens->setFocus();
        }
        return;
    }
    // The field is unlocked only for the code below to write the quantity back, and locked again
    // at the end.
    can.ReadOnly = false;
    const int c = q->IndiceCampo(QStringLiteral("QTDCAN"));
    // A pending edit is dropped first, so the comparison and the Edit that follows start from the
    // browse state.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    // The second comparison goes by amount, so values that differ only in their type or writing,
    // such as 5 and 5.00, cause no Edit and Post.
    if (q->ValorAtual(c) != q->ValorAntigo(c) && CurrencyDeVariant(q->ValorAtual(c)) != CurrencyDeVariant(q->ValorAntigo(c))) {
        q->Edit();
        can.SetValue(q->FieldByName(QStringLiteral("OLD_QTDCAN")).Value());
        q->Post();
    }
    can.ReadOnly = true;
}

// Applies one bulk command to each row the dataset currently holds. Mode 0 marks and leaves the
// quantity; modes 1 and 2 write quantity 0 on the rows they unmark; mode 3 fills the quantity of
// marked rows. It returns without changes when the row being edited cannot be settled.
void TfrmCancelaPedComp::Lista(int modo)
{
    TZQuery* q = m_dm->qrDin_Produto;
    if (!q->Active())
        return;
    try {
        q->CheckBrowseMode();
    } catch (const std::exception&) {
        return;
    }
    const int atual = q->RecNo();
    const int marca = q->IndiceCampo(QStringLiteral("CANCELA"));
    // With the flag up, the marks written below do not reach MarcaLinha, which would move the
    // focus and the cursor in the middle of the loop.
    m_marcando = true;
    q->DisableControls();
    try {
        for (int i = 0; i < q->RecordCount(); ++i) {
            // Read before anything is written, since inverting depends on the former mark: T
            // becomes F with quantity 0, and F becomes T.
            const bool marcado = q->ValorLinha(i, marca).toString() == QLatin1String("T");
            // DefineValorMemoria takes a row index, but Edit and Post work on the current record,
            // so the cursor has to follow the loop.
            q->SetRecNo(i + 1);
            TZField& can = q->FieldByName(QStringLiteral("QTDCAN"));
            if (modo == 0) {
                q->DefineValorMemoria(i, marca, QStringLiteral("T"));
            } else if (modo == 1 || (modo == 2 && marcado)) {
                q->DefineValorMemoria(i, marca, QStringLiteral("F"));
                can.ReadOnly = false;
                q->Edit();
                can.SetAsFloat(0);
                q->Post();
            } else if (modo == 2) {
                q->DefineValorMemoria(i, marca, QStringLiteral("T"));
            } else if (modo == 3 && marcado) {
                can.ReadOnly = false;
                q->Edit();
                // QTDITE and not QTDPED, because the cancelled quantity is counted in the unit of
                // the moved quantity, as the grid's tooltip says.
                can.SetValue(q->FieldByName(QStringLiteral("QTDITE")).Value());
                q->Post();
            }
        }
    } catch (...) {
        // Both settings must be undone before the exception goes on; a flag left up would make the
        // window ignore later marks, and the controls would stay disabled.
        m_marcando = false;
        q->EnableControls();
        throw;
    }
    m_marcando = false;
    if (atual > 0)
        q->SetRecNo(atual);
    q->EnableControls();
    // The loop may have left QTDCAN writable, so its lock is worked out again for the row the
    // cursor came back to.
    AtualizaEdicaoLinha();
}

// Saves the marked items. It reports no result to its caller: after success the dataset is closed,
// and after a refusal or failure it is still open, which is what closeEvent tests.
void TfrmCancelaPedComp::btOKClick()
{
    if (!btOK->isEnabled())
        return;
    TZQuery* q = m_dm->qrDin_Produto;
    try {
        q->CheckBrowseMode();
    } catch (const std::exception&) {
        return;
    }
    const int marca = q->IndiceCampo(QStringLiteral("CANCELA"));
    const int can = q->IndiceCampo(QStringLiteral("QTDCAN"));
    bool zero = false;
    {
        // The filter is lifted so that the scan covers the whole list, then put back as it was.
        const bool filtrado = q->Filtered();
        q->SetFiltered(false);
        for (int i = 0; i < q->RecordCount(); ++i)
            zero = zero || (q->ValorLinha(i, marca).toString() == QLatin1String("T") && CurrencyDeVariant(q->ValorLinha(i, can)) == Currency());
        q->SetFiltered(filtrado);
    }
    // A zero quantity is allowed, but only after the user says yes; any other answer returns to
    // the list with nothing saved.
    if (zero
        && MostraMensagem(QStringLiteral("Existem itens selecionados com a quantidade cancelada ZERO. Deseja continuar mesmo assim?"),
                          QStringLiteral("Cancelamento de itens"), 3) != idYes)
        return;
    // Switching the button on runs its toggled handler, which filters the list and locks the
    // marks. After a failed save the user is therefore left looking at the marked rows.
    btSomenteMarcados->setChecked(true);
    try {
        m_dm->Grava();
    } catch (const std::exception& e) {
        // The list stays with the user's changes.
        MostraMensagem(U("Não foi possível cancelar. Erro: ") + Texto(e), QStringLiteral("Erro"), 0);
        return;
    }
    q->Close();
    EstadoPesquisa();
}

// Leaves the list without saving. The question appears only when the data module reports changes,
// and any answer but yes keeps the list.
void TfrmCancelaPedComp::btDesfazClick()
{
    if (!btDesfaz->isEnabled())
        return;
    if (m_dm->Alterado()
        && MostraMensagem(U("Dados alterados. Deseja abandonar alterações?"), U("Abandono de alteração"), 3) != idYes)
        return;
    TZQuery* q = m_dm->qrDin_Produto;
    if (q->Active()) {
        // Two layers are dropped: Cancel discards the row still in edit, and CancelUpdates the
        // changes already posted but not saved.
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
    EstadoPesquisa();
}

// Shared by eventFilter and keyPressEvent; true means the key was used and must go no further. F4
// and F12 count as used even when their button is disabled, since the click methods make that
// check themselves.
bool TfrmCancelaPedComp::TeclaJanela(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return true;
    case Qt::Key_F12:
        btOKClick();
        return true;
    case Qt::Key_Escape:
        // Esc works in two steps: with a list open it leaves the list, and pressed again with none
        // open it closes the window.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TfrmCancelaPedComp::eventFilter(QObject* o, QEvent* e)
{
    // The filter sees the key before the focused child does, so Enter moves to the next field
    // instead of acting on the control.
    if (e->type() == QEvent::KeyPress && TeclaJanela(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

// Handles keys that come to the window itself, such as those a widget inside the grid has ignored.
void TfrmCancelaPedComp::keyPressEvent(QKeyEvent* e)
{
    if (!TeclaJanela(e))
        QWidget::keyPressEvent(e);
}

// Unsaved changes bring a question with three outcomes: cancel keeps the window open, yes saves
// first, and any other answer drops the changes and closes.
void TfrmCancelaPedComp::closeEvent(QCloseEvent* e)
{
    if (m_dm->Alterado()) {
        const int r = MostraMensagem(U("Dados alterados. Salvar alterações antes de fechar ?"), QStringLiteral("Aviso"), 4);
        if (r == idCancel) {
            e->ignore();
            return;
        }
        if (r == idYes) {
            btOKClick();
            // A dataset still open after btOKClick means the save was declined or failed, so the
            // window stays and the changes are kept.
            if (m_dm->qrDin_Produto->Active()) {
                e->ignore();
                return;
            }
        }
    }
    TZQuery* q = m_dm->qrDin_Produto;
    // After a successful save the dataset is already closed and this is skipped; otherwise what is
    // pending is dropped before closing.
    if (q->Active()) {
        if (q->State() != TZDataSetState::dsBrowse)
            q->Cancel();
        q->CancelUpdates();
    }
    q->Close();
    QWidget::closeEvent(e);
}
