/*
 * Runs the window where goods received against a supplier's note are entered, blocked, printed and
 * deleted. It has two states, kept in m_editando: choosing the note's key, and editing the receipt
 * found or started for it. LeRecepcao leads from the first to the second and VoltaEscolha leads
 * back, both through HabilitaEdicao, which enables, locks and colours the controls. The receipt
 * row and its items stay in two data sets of m_dm, shared by the grid, the bound fields and the
 * handlers. OkBtnClick checks the items, GravaRecepcao has m_dm store them, and a print follows
 * when m_imprime is set.
 */
#include "ZVFRCPRO.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFRELAT.h"
#include "ZVFTZPED.h"
#include "ZVRtf.h"
#include "ZVURCPRO.h"
#include "Zvdrcpro.h"
#include "Zvflcrcp.h"
#include "zvflcref.h"
#include "zvfrRece.h"
#include "ZVUAutorizacao.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "ZVUZelvarObject.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The constructor of this static object runs during program start-up and hands over the window's
// name with a function that builds it. That function gives no data module, so the window is
// created with the constructor's default.
static TRegistraJanela s_registro("frmRecProduto", [](QWidget* pai) { return new TfrmRecProduto(pai); });

namespace {
// The accented texts are UTF-8 literals, so they have to be decoded as such; plain ASCII texts use
// QStringLiteral directly.
QString S(const char* t) { return QString::fromUtf8(t); }
const QColor kInfo(0xFF, 0xFF, 0xE1); // clInfoBk
QColor Cinza() { return QApplication::palette().color(QPalette::Button); }

// Columns an item row never takes from the keyboard.
const char* const kProtegidos[] = {"NUMITE", "DESMAT", "ESPMAT", "UNIMED", "NOMDIV", "NOMITDIV", "NOMSUB", "NOMITSUB", "REFPRO"};

// Changes one colour in a copy of the widget's own palette, so its other colours stay as they
// were. Base is the role Qt uses behind the text of entry fields.
void Pinta(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

// The grade search, a known reference taken at once; closed afterwards.
bool BuscaGrade(QString& referencia)
{
    // referencia works both ways: it goes in as the known reference, or empty, and afterwards
    // holds the one InformaItem turns into a product key. Cancela runs on the normal path and on
    // the exception path, so the search window is not left open when the lookup throws.
    TfrmAchaGra* busca = CriaFrmAchaGra();
    bool escolheu = false;
    try {
        escolheu = busca->LocalizaGrade(referencia);
    } catch (...) {
        busca->Cancela();
        throw;
    }
    busca->Cancela();
    return escolheu;
}
} // namespace

// The order matters: LigaEventos dereferences the widgets that MontaTela creates, and FormCreate
// binds two of them to data sets it opens first. A data module created here is a child of the
// window and goes with it; one passed in is used as it is.
TfrmRecProduto::TfrmRecProduto(QWidget* pai, TdmRecProduto* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmRecProduto(this)), m_sequencia(new TSequence(0))
{
    setObjectName(QStringLiteral("frmRecProduto"));
    setWindowTitle(S("Recepção de Produtos"));
    // Closing the window also destroys it, so it has to be created with new, as s_registro does,
    // and must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    LigaEventos();
    FormCreate();
}

TfrmRecProduto::~TfrmRecProduto()
{
    // The grid is detached and the callbacks are cleared because they capture this window. A data
    // module owned by the window is destroyed after this body has run, and one passed in may live
    // longer, so either could otherwise call into a window that is gone.
    DBGridItens->SetDataSet(nullptr);
    for (TZQuery* q : {m_dm->Item, m_dm->qrDin_Recepcao}) {
        q->AfterScroll = nullptr;
        q->OnErrorAtualizacao = nullptr;
        // Both data sets go through the same loop, and the null test lets one without a QTDITE
        // field pass.
        if (TZField* f = q->FindField(QStringLiteral("QTDITE")))
            f->OnChange = nullptr;
    }
    delete m_sequencia;
}

// ---------------------------------------------------------------- building

void TfrmRecProduto::MontaTela()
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
    auto rotulo = [](QWidget* pai, const char* nome, const QString& texto = QString()) {
        auto* l = new QLabel(texto, pai);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto* barra = new QHBoxLayout;
    btnBusca = botao("btnBusca", S("&Busca"), S("Localiza uma recepção. Via teclado use F4"));
    btnPedidos = botao("btnPedidos", S("Pedidos"), S("Inclui os itens dos pedidos do fornecedor"));
    BtnDesfaz = botao("BtnDesfaz", S("&Desfaz"), S("Abandona as alterações. Via teclado use Esc"));
    BtnExcluir = botao("BtnExcluir", S("&Exclui"), S("Exclui a recepção"));
    BtnEncerra = botao("BtnEncerra", S("E&ncerra"), S("Encerra os lançamentos de recepção. Via teclado use F6"));
    btZoom = botao("btZoom", S("Detalhes"), S("Ativa exibição detalhada"));
    OkBtn = botao("OkBtn", S("O&K"), S("Confirma a recepção. Via teclado use F12"));
    // OK's menu lists the Recepcao templates under "Salva e Imprime" (the entry names that
    // item), from the configured report folder, where printing takes them.
    pmImprime = new TRBPopupMenu(this);
    pmImprime->setObjectName(QStringLiteral("pmImprime"));
    pmImprime->RBIniVar = QStringLiteral("Recepcao");
    // Imprime takes this list's first entry to build the template's path, so the Recepcao entry
    // has to stay at position 0.
    pmImprime->RBList = {QStringLiteral("MenuItemSalvaImprime=\\Recepcao")};
    pmImprime->DataSource = m_dm->Configuracao;
    pmImprime->DataField = QStringLiteral("RBPATH");
    MenuItemSalva = pmImprime->addAction(QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    // The two checkable entries are not in an exclusive action group. Each handler that chooses a
    // mode therefore sets one mark and clears the other itself.
    MenuItemSalva->setCheckable(true);
    mnSalvaImprime = new QMenu(QStringLiteral("Salva e Imprime"), pmImprime);
    mnSalvaImprime->setObjectName(QStringLiteral("mnSalvaImprime"));
    MenuItemSalvaImprime = pmImprime->addMenu(mnSalvaImprime);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuItemSalvaImprime->setChecked(true);
    MenuPadrao = mnSalvaImprime->addAction(S("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));
    OkBtn->setMenu(pmImprime);
    // With this mode a click on the button's main part runs OkBtnClick with the mode chosen last,
    // while the arrow beside it opens the menu.
    OkBtn->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btnBusca, btnPedidos, BtnDesfaz, BtnExcluir, BtnEncerra, btZoom, OkBtn})
        barra->addWidget(b);
    barra->addStretch();
    imgNova = rotulo(this, "imgNova", S("Nova recepção"));
    imgEncerrada = rotulo(this, "imgEncerrada", S("Recepção encerrada"));
    barra->addWidget(imgNova);
    barra->addWidget(imgEncerrada);
    raiz->addLayout(barra);

    auto* chave = new QGridLayout;
    cbFilFor = new QComboBox(this);
    cbFilFor->setObjectName(QStringLiteral("cbFilFor"));
    ComboDlgFor = new QLineEdit(this);
    ComboDlgFor->setObjectName(QStringLiteral("ComboDlgFor"));
    ComboDlgFor->setMaxLength(6);
    btFornecedor = botao("btFornecedor", QStringLiteral("..."), S("Localiza o fornecedor"));
    edNroSerie = new QLineEdit(this);
    edNroSerie->setObjectName(QStringLiteral("edNroSerie"));
    edNroSerie->setMaxLength(2);
    edSubserie = new QLineEdit(this);
    edSubserie->setObjectName(QStringLiteral("edSubserie"));
    edSubserie->setMaxLength(3);
    // Blanks pass as well as digits, up to the same three characters as the maximum length: "12"
    // and " 1" are accepted, "1a" is not. The final form is given by edSubserieExit.
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,3}")), edSubserie));
    edNroNota = new QLineEdit(this);
    edNroNota->setObjectName(QStringLiteral("edNroNota"));
    edNroNota->setMaxLength(9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,9}")), edNroNota));
    chave->addWidget(new QLabel(S("Fornecedor:"), this), 0, 0, 1, 3);
    chave->addWidget(new QLabel(S("Série:"), this), 0, 3);
    chave->addWidget(new QLabel(S("Subsérie:"), this), 0, 4);
    chave->addWidget(new QLabel(S("Nº Nota:"), this), 0, 5);
    chave->addWidget(cbFilFor, 1, 0);
    chave->addWidget(ComboDlgFor, 1, 1);
    chave->addWidget(btFornecedor, 1, 2);
    chave->addWidget(edNroSerie, 1, 3);
    chave->addWidget(edSubserie, 1, 4);
    chave->addWidget(edNroNota, 1, 5);
    raiz->addLayout(chave);

    pnFornecedor = new QWidget(this);
    pnFornecedor->setObjectName(QStringLiteral("pnFornecedor"));
    auto* lf = new QGridLayout(pnFornecedor);
    lf->setContentsMargins(0, 0, 0, 0);
    lbNomeFornecedor = rotulo(pnFornecedor, "lbNomeFornecedor");
    lbFantasia = rotulo(pnFornecedor, "lbFantasia");
    edNumVol = new QLineEdit(pnFornecedor);
    edNumVol->setObjectName(QStringLiteral("edNumVol"));
    edNumVol->setValidator(new QIntValidator(0, 999999, edNumVol));
    lf->addWidget(new QLabel(S("Razão Social:"), pnFornecedor), 0, 0);
    lf->addWidget(lbNomeFornecedor, 0, 1);
    lf->addWidget(new QLabel(S("Nome Fantasia:"), pnFornecedor), 1, 0);
    lf->addWidget(lbFantasia, 1, 1);
    lf->addWidget(new QLabel(S("Volumes:"), pnFornecedor), 0, 2);
    lf->addWidget(edNumVol, 0, 3);
    raiz->addWidget(pnFornecedor);

    auto* meio = new QHBoxLayout;
    DBGridItens = new TZGrade(this);
    DBGridItens->setObjectName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSet(m_dm->Item);
    // Each entry holds field, width, title and a mark, separated by tabs. The mark is F for
    // CODBUS, QTDITE and NOVAREF, the same three fields that ConfiguraCamposItem keeps writable; a
    // new column needs both places to agree.
    DBGridItens->SetSelected({S("NUMITE\t4\tNº\tT"), S("CODBUS\t20\tCódigo de Busca\tF"), S("DESMAT\t30\tDescrição\tT"),
                              S("ESPMAT\t25\tEspecificação\tT"), S("UNIMED\t5\tUN\tT"), S("NOMITDIV\t12\tDivisão\tT"),
                              S("NOMITSUB\t12\tSubdivisão\tT"), S("QTDITE\t14\tQuantidade\tF"),
                              S("REFPRO\t20\tReferência\tT"), S("NOVAREF\t20\tNova Referência\tF")});
    meio->addWidget(DBGridItens, 1);
    auto* lateral = new QVBoxLayout;
    btIncluiItem = botao("btIncluiItem", S("Inclui"), S("Inclui um item"));
    btExcluiItem = botao("btExcluiItem", S("Exclui"), S("Exclui um item"));
    lateral->addWidget(btIncluiItem);
    lateral->addWidget(btExcluiItem);
    lateral->addStretch();
    meio->addLayout(lateral);
    raiz->addLayout(meio, 1);

    pnDetalhe = new QWidget(this);
    pnDetalhe->setObjectName(QStringLiteral("pnDetalhe"));
    auto* ld = new QGridLayout(pnDetalhe);
    lbDescricao = rotulo(pnDetalhe, "lbDescricao");
    lbEspecificacao = rotulo(pnDetalhe, "lbEspecificacao");
    lbUnidade = rotulo(pnDetalhe, "lbUnidade");
    lbTituloDivisao = rotulo(pnDetalhe, "lbTituloDivisao", S("Divisão"));
    lbDivisao = rotulo(pnDetalhe, "lbDivisao");
    lbTituloSubdivisao = rotulo(pnDetalhe, "lbTituloSubdivisao", S("Subdivisão"));
    lbSubdivisao = rotulo(pnDetalhe, "lbSubdivisao");
    ld->addWidget(new QLabel(S("Descrição"), pnDetalhe), 0, 0);
    ld->addWidget(new QLabel(S("Especificação"), pnDetalhe), 0, 1);
    ld->addWidget(new QLabel(S("UN"), pnDetalhe), 0, 2);
    ld->addWidget(lbTituloDivisao, 0, 3);
    ld->addWidget(lbTituloSubdivisao, 0, 4);
    int c = 0;
    // The order of this list must match the titles above it, because c simply counts the columns 0
    // to 4 of the second row.
    for (QLabel* l : {lbDescricao, lbEspecificacao, lbUnidade, lbDivisao, lbSubdivisao})
        ld->addWidget(l, 1, c++);
    pnDetalhe->hide();
    raiz->addWidget(pnDetalhe);

    raiz->addWidget(new QLabel(S("Observações:"), this));
    edObserv = new TZRichEdit(this);
    edObserv->setObjectName(QStringLiteral("edObserv"));
    edObserv->setMaximumHeight(80);
    raiz->addWidget(edObserv);
    resize(980, 620);
}

void TfrmRecProduto::LigaEventos()
{
    connect(btnBusca, &QToolButton::clicked, this, [this] { btnBuscaClick(); });
    connect(btnPedidos, &QToolButton::clicked, this, [this] { btnPedidosClick(); });
    connect(BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnExcluir, &QToolButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnEncerra, &QToolButton::clicked, this, [this] { BtnEncerraClick(); });
    connect(OkBtn, &QToolButton::clicked, this, [this] { OkBtnClick(); });
    connect(MenuItemSalva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(MenuPadrao, &QAction::triggered, this, [this] { MenuPadraoClick(); });
    // Choosing a template selects printing, remembers the template's path for Imprime and saves at
    // once. The mode stays set for later plain clicks on OK until another menu entry changes it.
    pmImprime->OnRBEventItem = [this](QAction*) {
        m_imprime = true;
        m_modelo = pmImprime->CaminhoEscolhido();
        MenuItemSalva->setChecked(false);
        MenuItemSalvaImprime->setChecked(true);
        OkBtnClick();
    };
    connect(btIncluiItem, &QToolButton::clicked, this, [this] { btIncluiItemClick(); });
    connect(btExcluiItem, &QToolButton::clicked, this, [this] { btExcluiItemClick(); });
    connect(btZoom, &QToolButton::clicked, this, [this] { btZoomClick(); });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { ComboDlgForCustomDlg(); });
    // textEdited is emitted for typing and not for setText, so the correction does not call itself
    // again. setText moves the cursor to the end, so its position is put back: a letter typed in
    // the middle leaves the cursor right after it.
    connect(edNroSerie, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = edNroSerie->cursorPosition();
            edNroSerie->setText(t.toUpper());
            edNroSerie->setCursorPosition(pos);
        }
    });
    // These four fields get their exit handling from eventFilter, which needs the focus reason
    // that a plain signal such as editingFinished does not give.
    for (QWidget* w : {static_cast<QWidget*>(ComboDlgFor), static_cast<QWidget*>(edNroSerie),
                       static_cast<QWidget*>(edSubserie), static_cast<QWidget*>(edNroNota)})
        w->installEventFilter(this);
    DBGridItens->installEventFilter(this);

    // A QShortcut does not look at the button it stands for, so the enabled state is tested here;
    // F12 does nothing while OK is off. The context limits the keys to moments when the focus is
    // in this window or one of its children.
    const auto tecla = [this](Qt::Key k, QToolButton* botao, void (TfrmRecProduto::*acao)()) {
        auto* atalho = new QShortcut(QKeySequence(k), this);
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, [this, botao, acao] {
            if (botao->isEnabled())
                (this->*acao)();
        });
    };
    tecla(Qt::Key_F4, btnBusca, &TfrmRecProduto::btnBuscaClick);
    tecla(Qt::Key_F6, BtnEncerra, &TfrmRecProduto::BtnEncerraClick);
    tecla(Qt::Key_F12, OkBtn, &TfrmRecProduto::OkBtnClick);

    TZQuery* item = m_dm->Item;
    item->AfterScroll = [this](TZQuery&) { DBGridItensChanged(); };
    // A failed write is only noted here: it is shown once the save's transaction has been
    // rolled back, so that no dialog waits while rows are still locked.
    item->OnErrorAtualizacao = m_dm->qrDin_Recepcao->OnErrorAtualizacao = [this](TZQuery& ds, const Exception&) {
        // GravaRecepcao clears this pointer before each save and reads it after a failure, to tell
        // TrataErroGravacao which data set refused the write.
        m_dataSetFalhou = &ds;
    };
    DBGridItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { ColoreCelula(campo, a); };
    // Answers yes to the grid's own delete question, so a row is removed without a further dialog.
    DBGridItens->OnConfirmaExclusao = [](TZGrade&) { return true; };
    // The signal's number is a field index in the item data set, not a visible column. A changed
    // search code is resolved to a product, and an emptied quantity becomes 0.
    connect(DBGridItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) {
        const QString nome = m_dm->Item->Fields(campo).FieldName().toUpper();
        if (nome == QLatin1String("CODBUS"))
            DBCODBUSExit();
        else if (nome == QLatin1String("QTDITE"))
            DBQTDITEExit();
    });
    connect(DBGridItens->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual, const QModelIndex& anterior) {
                // A typed code can reach DBCODBUSExit twice, first through CelulaAlterada and then
                // through leaving the cell. The second call ends at once, because by then the row
                // has its product and m_codbusAnterior holds the same code.
                DBGridItensChanged();
                // Leaving the search-code cell for another cell of the row is its exit, typed
                // or not: a new row left with a blank code opens the grade search.
                if (atual.isValid() && anterior.isValid() && atual.row() == anterior.row()
                    && atual.column() != anterior.column() && CampoDaColunaItens(anterior.column()) == QLatin1String("CODBUS"))
                    DBCODBUSExit();
            });
    TZEditorColuna busca;
    busca.tipo = TZEditorColuna::ecReticencias;
    busca.aoClicar = [this](TZGrade&) { DBCODBUSCustomDlg(); };
    DBGridItens->DefineEditorColuna(QStringLiteral("CODBUS"), busca);
    TZEditorColuna quantidade;
    quantidade.tipo = TZEditorColuna::ecNumero;
    quantidade.decimais = 4;
    DBGridItens->DefineEditorColuna(QStringLiteral("QTDITE"), quantidade);
}

void TfrmRecProduto::FormCreate()
{
    // The data sets are opened empty so that their fields exist before the widgets are bound to
    // them below. On failure the close is queued for the event loop, because the constructor is
    // still running and the caller has not yet received the window; the binding is skipped.
    try {
        m_dm->AbreRecepcaoVazia();
        m_dm->AbreItens(QString(), QString());
    } catch (const Exception& e) {
        MostraMensagem(S("Falha na abertura da tabela") + QStringLiteral("\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    VinculaCampo(edNumVol, m_dm->qrDin_Recepcao, QStringLiteral("NUMVOL"));
    VinculaCampo(edObserv, m_dm->qrDin_Recepcao, QStringLiteral("OBSERV"));
    ConfiguraCampoNumerico(&m_dm->Item->FieldByName(QStringLiteral("QTDITE")), 8, 2, false, 4);
}

void TfrmRecProduto::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event again whenever a hidden window reappears. Without the flag FormShow
    // would run again, refill the branch list and throw an open receipt out of editing.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

void TfrmRecProduto::FormShow()
{
    cbFilFor->clear();
    for (const auto& [texto, codigo] : m_dm->Filiais())
        cbFilFor->addItem(texto, codigo);
    // Must follow the filling of the list, since the branch is looked up among its entries.
    EscolheFilial(FilialAtual);
    HabilitaEdicao(false);
}

QString TfrmRecProduto::CampoDaColunaItens(int coluna) const
{
    // Columns are compared by field name rather than by position, because MostraDetalhe hides and
    // shows fields and the positions may shift. Without a model, or for a column with no field,
    // the result is empty and matches no name.
    const int campo = DBGridItens->Modelo() ? DBGridItens->Modelo()->CampoDaColuna(coluna) : -1;
    return campo < 0 ? QString() : m_dm->Item->Fields(campo).FieldName().toUpper();
}

QString TfrmRecProduto::Filial() const { return cbFilFor->currentIndex() < 0 ? QString() : cbFilFor->currentData().toString(); }

// findData gives -1 for a branch that is not in the list, which clears the selection. Filial()
// then returns an empty text and LeRecepcao refuses the key as incomplete.
void TfrmRecProduto::EscolheFilial(const QString& codigo) { cbFilFor->setCurrentIndex(cbFilFor->findData(codigo)); }

// ---------------------------------------------------------------- states

bool TfrmRecProduto::Bloqueada() const
{
    // Reads the row as it stands in memory, so a block just set by BtnEncerraClick counts before
    // it is stored. A closed or empty data set is not blocked, nor is any FLGEST other than "E".
    TZQuery* r = m_dm->qrDin_Recepcao;
    return r->Active() && !r->IsEmpty() && r->FieldByName(QStringLiteral("FLGEST")).AsString().trimmed() == QLatin1String("E");
}

bool TfrmRecProduto::HaAlteracoes() const
{
    // A row open for editing counts as a change even if nothing has been typed. As LeRecepcao
    // leaves the receipt in edit or insert state, this is true from the moment a receipt is
    // opened.
    TZQuery* r = m_dm->qrDin_Recepcao;
    TZQuery* i = m_dm->Item;
    const auto aberto = [](TZQuery* q) {
        return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert;
    };
    return (r->Active() && (r->UpdatesPending() || aberto(r))) || (i->Active() && (i->UpdatesPending() || aberto(i)));
}

void TfrmRecProduto::HabilitaEdicao(bool editando)
{
    // Set before any widget is disabled: MostraBloqueio reads it below, and disabling the focused
    // note number makes it lose the focus, where edNroNotaExit uses the flag to avoid loading the
    // receipt again.
    m_editando = editando;
    const bool bloqueada = editando && Bloqueada();
    for (QWidget* w : {static_cast<QWidget*>(pnFornecedor), static_cast<QWidget*>(btnPedidos),
                       static_cast<QWidget*>(BtnDesfaz), static_cast<QWidget*>(BtnEncerra), static_cast<QWidget*>(btZoom)})
        w->setEnabled(editando);
    btIncluiItem->setEnabled(editando && !bloqueada);
    btExcluiItem->setEnabled(editando && !bloqueada);
    // A receipt opened already blocked has OK off. One blocked during this edit keeps OK on,
    // because BtnEncerraClick calls MostraBloqueio, which does not touch this button.
    OkBtn->setEnabled(editando && !bloqueada);
    BtnExcluir->setEnabled(editando && !bloqueada);
    edObserv->DefineTravado(!(editando && !bloqueada));
    DBGridItens->setEnabled(editando);
    for (QWidget* w : {static_cast<QWidget*>(cbFilFor), static_cast<QWidget*>(ComboDlgFor),
                       static_cast<QWidget*>(btFornecedor), static_cast<QWidget*>(edNroSerie),
                       static_cast<QWidget*>(edSubserie), static_cast<QWidget*>(edNroNota), static_cast<QWidget*>(btnBusca)})
        w->setEnabled(!editando);
    MarcaCamposChave(editando);
    // Has to come after the loop above, which enables the orders button for any edit; this call
    // turns it off again for a blocked receipt.
    MostraBloqueio();
    if (editando) {
        if (isVisible())
            DBGridItens->setFocus();
    } else {
        if (!m_imprime) {
            TdmRecProduto::Descarta(m_dm->Item);
            TdmRecProduto::Descarta(m_dm->qrDin_Recepcao);
        }
        if (isVisible())
            cbFilFor->setFocus();
    }
    // ColoreCelula depends on the block, so the cells are painted again after each change of
    // state.
    DBGridItens->viewport()->update();
}

void TfrmRecProduto::MarcaCamposChave(bool editando)
{
    // Grey marks the part that is fixed at the moment: the key while a receipt is edited, the
    // volumes and remarks while the key is chosen.
    const QColor chave = editando ? Cinza() : Qt::white;
    const QColor dados = editando ? Qt::white : Cinza();
    for (QWidget* w : {static_cast<QWidget*>(cbFilFor), static_cast<QWidget*>(ComboDlgFor),
                       static_cast<QWidget*>(edNroSerie), static_cast<QWidget*>(edSubserie), static_cast<QWidget*>(edNroNota)})
        Pinta(w, chave);
    Pinta(edNumVol, dados);
    Pinta(edObserv, dados);
}

void TfrmRecProduto::MostraBloqueio()
{
    // Shows the block as the row now has it; called after every change of state and directly after
    // a block is set. The same button and key F6 block or unblock, so its text and hint change
    // with it.
    const bool bloqueada = m_editando && Bloqueada();
    const QString acao = bloqueada ? QStringLiteral("Libera") : QStringLiteral("Encerra");
    BtnEncerra->setText(bloqueada ? QStringLiteral("&Libera") : QStringLiteral("E&ncerra"));
    BtnEncerra->setToolTip(S("%1 os lançamentos de recepção. Via teclado use F6").arg(acao));
    imgEncerrada->setVisible(bloqueada);
    TZQuery* r = m_dm->qrDin_Recepcao;
    // A receipt without SEQUEN has not been stored yet, since LeRecepcao fills the other key
    // fields of a new row and leaves this one null.
    const bool nova = m_editando && r->Active() && !r->IsEmpty() && r->FieldByName(QStringLiteral("SEQUEN")).IsNull();
    imgNova->setVisible(nova && !bloqueada);
    // Outside editing these controls were already turned off by HabilitaEdicao and must not be
    // turned on again here.
    if (m_editando) {
        btIncluiItem->setEnabled(!bloqueada);
        btExcluiItem->setEnabled(!bloqueada);
        btnPedidos->setEnabled(!bloqueada);
        // Blocked, neither the receipt nor its remarks change; OK stays on to store the block.
        BtnExcluir->setEnabled(!bloqueada);
        edObserv->DefineTravado(bloqueada);
    }
    // Nothing of a blocked receipt's items changes until a supervisor unblocks it.
    if (DBGridItens->ReadOnly != bloqueada) {
        // The columns are refreshed just when the read-only state really changes, which spares the
        // grid a rebuild on each call.
        DBGridItens->ReadOnly = bloqueada;
        DBGridItens->AtualizaColunas();
    }
}

void TfrmRecProduto::VoltaEscolha()
{
    // The supplier stays; the note is typed again.
    TdmRecProduto::Descarta(m_dm->Item);
    // Pending changes of both data sets are dropped before they are opened again empty.
    // HabilitaEdicao comes last, so it reads the block from the emptied receipt and not from the
    // one just left.
    TdmRecProduto::Descarta(m_dm->qrDin_Recepcao);
    m_dm->AbreRecepcaoVazia();
    m_dm->AbreItens(QString(), QString());
    edNroSerie->clear();
    edNroNota->clear();
    edSubserie->clear();
    HabilitaEdicao(false);
    btIncluiItem->setEnabled(false);
    btExcluiItem->setEnabled(false);
    imgNova->hide();
    imgEncerrada->hide();
}

// ---------------------------------------------------------------- the note's key

bool TfrmRecProduto::eventFilter(QObject* alvo, QEvent* e)
{
    // Insert appends, as "Inclui um item" does: items are numbered in list order, and a row put
    // in the middle would shift the numbers of the stored ones.
    if (alvo == DBGridItens && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            // The key is consumed even when the button is off. Passed on, it would reach the
            // grid's own handling, which could insert a row in the middle or into a blocked
            // receipt.
            if (btIncluiItem->isEnabled())
                btIncluiItemClick();
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening a popup menu takes the focus away although the
        // user has not left the field. Without this test, going to another program from the note
        // number would load the receipt.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // For the grid, focus that moves to one of its own children, such as a cell editor, is
            // not an exit. The event is passed on in every case, so the widgets still do their
            // normal focus handling.
            if (alvo == edNroSerie)
                edNroSerieExit();
            else if (alvo == edSubserie)
                edSubserieExit();
            else if (alvo == edNroNota)
                edNroNotaExit();
            else if (alvo == ComboDlgFor)
                ComboDlgForExit();
            else if (alvo == DBGridItens && !DBGridItens->isAncestorOf(QApplication::focusWidget())
                     && QApplication::focusWidget() != DBGridItens)
                DBGridItensExit();
        }
    }
    return QWidget::eventFilter(alvo, e);
}

void TfrmRecProduto::edNroSerieExit() { edNroSerie->setText(NormalizaSerieRecepcao(edNroSerie->text())); }

void TfrmRecProduto::edSubserieExit() { edSubserie->setText(NormalizaSubserieRecepcao(edSubserie->text())); }

void TfrmRecProduto::edNroNotaExit()
{
    // Leaving the note number, the last part of the key, is what loads the receipt. The flag stops
    // a second load when the focus leaves because editing has just begun.
    edNroNota->setText(NormalizaNumeroNotaRecepcao(edNroNota->text()));
    if (!m_editando)
        LeRecepcao();
}

void TfrmRecProduto::ComboDlgForExit()
{
    // An empty code is left alone, so the user can pass through the field. A code that the search
    // does not resolve stays as typed, and LeRecepcao later works with it.
    if (m_editando || ComboDlgFor->text().trimmed().isEmpty())
        return;
    LocalizaFornecedor(Filial(), NormalizaCodigoFornecedorRecepcao(ComboDlgFor->text()));
}

void TfrmRecProduto::ComboDlgForCustomDlg() { LocalizaFornecedor(QString(), QString()); }

bool TfrmRecProduto::LocalizaFornecedor(const QString& filial, const QString& codigo)
{
    // The search receives copies and writes its choice into them, so a cancelled search changes
    // nothing on the screen. The branch can come back different from the one selected, which is
    // why the combo is set again.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return false;
    EscolheFilial(fil);
    ComboDlgFor->setText(cod);
    m_dm->LeFornecedor(fil, cod);
    lbNomeFornecedor->setText(m_dm->Fornecedor->IsEmpty() ? QString() : m_dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
    lbFantasia->setText(m_dm->Fornecedor->IsEmpty() ? QString() : m_dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
    return true;
}

void TfrmRecProduto::btnBuscaClick()
{
    QString filial, sequencia;
    TfrmAchaRecProduto* busca = CriaFrmAchaRecProduto();
    if (!busca->LocalizaRecepcao(filial, sequencia))
        return;
    QString filfor, codfor, serie, subserie, numero;
    // The search identifies a receipt by branch and sequence, while this window works by the
    // note's key. The second call translates one into the other, and the fields are then filled as
    // if the key had been typed.
    if (!busca->ObtemDadosRecepcao(filial, sequencia, filfor, codfor, serie, subserie, numero)) {
        MostraMensagem(S("Dados perdidos! Tente novamente."), QStringLiteral("Erro"), 0);
        return;
    }
    EscolheFilial(filfor);
    ComboDlgFor->setText(codfor);
    if (m_dm->LeFornecedor(filfor, codfor)) {
        lbNomeFornecedor->setText(m_dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
        lbFantasia->setText(m_dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
    }
    edNroSerie->setText(serie);
    edSubserie->setText(subserie);
    edNroNota->setText(numero);
    // Reads the key from the widgets, so it has to come after all of them are filled.
    LeRecepcao();
}

void TfrmRecProduto::LeRecepcao()
{
    const QString filfor = Filial();
    // The parts are normalised again here because not every path to this method passes through the
    // exit handlers of all the fields.
    const QString codfor = NormalizaCodigoFornecedorRecepcao(ComboDlgFor->text());
    const QString serie = NormalizaSerieRecepcao(edNroSerie->text());
    const QString subserie = NormalizaSubserieRecepcao(edSubserie->text());
    const QString numero = NormalizaNumeroNotaRecepcao(edNroNota->text());
    // The subseries may be blank; the other four parts are required. Series "1" and number "123"
    // with no subseries is a complete key once a branch and supplier are given.
    if (filfor.isEmpty() || codfor.isEmpty() || serie.isEmpty() || numero.isEmpty()) {
        MostraMensagem(QStringLiteral("Dados incompletos."), QStringLiteral("Erro"), 0);
        cbFilFor->setFocus();
        return;
    }
    TZQuery* r = m_dm->qrDin_Recepcao;
    m_dm->AbreRecepcao(filfor, codfor, serie, subserie, numero);
    // The supplier is read again just when the loaded one is not the one in the key. This has to
    // happen before a new row takes its TIPFOR from the data module.
    if (m_dm->Fornecedor->IsEmpty() || m_dm->Fornecedor->FieldByName(QStringLiteral("FILPAR")).AsString() != filfor
        || m_dm->Fornecedor->FieldByName(QStringLiteral("CODPAR")).AsString() != codfor)
        m_dm->LeFornecedor(filfor, codfor);
    // No receipt exists for this key, so one is started in memory; nothing is stored until the
    // save. One reading of the time serves both DATRCP and ATU_EM, so the two agree.
    if (r->IsEmpty()) {
        const QDateTime agora = ObtemDataHoraServidor();
        r->Append();
        const auto campo = [r](const char* nome) -> TZField& { return r->FieldByName(QString::fromLatin1(nome)); };
        // The receipt belongs to the current branch, whereas FILFOR is the branch part of the
        // supplier's key; the two may differ.
        campo("CODFIL").SetAsString(FilialAtual);
        campo("FILFOR").SetAsString(filfor);
        campo("CODFOR").SetAsString(codfor);
        // An empty type is stored as null rather than as an empty text, and so is an empty
        // subseries below.
        campo("TIPFOR").SetValue(m_dm->TipoFornecedor().isEmpty() ? QVariant() : QVariant(m_dm->TipoFornecedor()));
        campo("CODSER").SetAsString(serie);
        campo("SUBSER").SetValue(subserie.isEmpty() ? QVariant() : QVariant(subserie));
        campo("NUMNOT").SetAsString(numero);
        campo("DATRCP").SetAsDateTime(agora);
        campo("ATU_EM").SetAsDateTime(agora);
        campo("FILUSU").SetAsString(FilialUsuario);
        campo("CODUSU").SetAsString(CodigoUsuario);
    }
    m_dm->AbreItens(r->FieldByName(QStringLiteral("CODFIL")).AsString(), r->FieldByName(QStringLiteral("SEQUEN")).AsString());
    // Starts the numbering from the items already there, so that added items get numbers after
    // theirs.
    m_sequencia->Inicia(m_dm->Item->RecordCount());
    ConfiguraCamposItem(true);
    // A new receipt is already in insert state from Append. A stored one has to be opened for
    // editing, so that the bound fields and the block can write to it.
    if (r->State() == TZDataSetState::dsBrowse)
        r->Edit();
    edNroSerie->setText(serie);
    edSubserie->setText(subserie);
    edNroNota->setText(numero);
    // Called once both data sets are loaded, because it reads FLGEST and SEQUEN to decide what is
    // locked and which notice is shown.
    HabilitaEdicao(true);
    MostraDetalhe();
}

// ---------------------------------------------------------------- items

void TfrmRecProduto::ConfiguraCamposItem(bool protege)
{
    // The protected columns are opened with false just before the code itself writes to them and
    // closed again with true afterwards, also on failure. The three columns the user fills in stay
    // writable in both cases.
    TZQuery* q = m_dm->Item;
    for (const char* c : kProtegidos)
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            f->ReadOnly = protege;
    for (const char* c : {"CODBUS", "QTDITE", "NOVAREF"})
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            f->ReadOnly = false;
}

void TfrmRecProduto::NumeraItem()
{
    TZQuery* q = m_dm->Item;
    TZQuery* r = m_dm->qrDin_Recepcao;
    // Copies the receipt's key into the item. For a receipt not yet stored SEQUEN is null, and the
    // null is carried over as it is.
    q->FieldByName(QStringLiteral("CODFIL")).SetValue(r->FieldByName(QStringLiteral("CODFIL")).Value());
    q->FieldByName(QStringLiteral("SEQUEN")).SetValue(r->FieldByName(QStringLiteral("SEQUEN")).Value());
    q->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(m_sequencia->Proximo());
}

void TfrmRecProduto::RenumeraItens()
{
    TZQuery* q = m_dm->Item;
    ConfiguraCamposItem(false);
    int n = 0;
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        // n grows for every row, including those skipped by continue. Items numbered 1, 3, 4
        // become 1, 2, 3: the first is left alone, the other two are written, and the sequence
        // restarts from 3. Rows already right are not edited, so they do not become pending
        // changes.
        if (q->FieldByName(QStringLiteral("NUMITE")).AsInteger() == ++n)
            continue;
        q->Edit();
        q->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(n);
        q->Post();
    }
    q->EnableControls();
    ConfiguraCamposItem(true);
    m_sequencia->Inicia(n);
}

void TfrmRecProduto::EscreveItem(const QString& campo, const QVariant& valor)
{
    // Invalid, null and empty text values all become null in the field. Other methods rely on
    // this: a null FILMAT means a row without a product, and a null DESMAT means a product that
    // was not found.
    TZField& f = m_dm->Item->FieldByName(campo);
    if (!valor.isValid() || valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty()))
        f.Clear();
    else
        f.SetValue(valor);
}

bool TfrmRecProduto::InformaItem(const QString& referencia, const QString& codigoBusca)
{
    if (Bloqueada())
        return false;
    // A copy is used because the search replaces it with the chosen reference. Up to the
    // successful key lookup nothing in the row has changed, so a false result leaves it as it was.
    QString ref = referencia;
    if (!BuscaGrade(ref))
        return false;
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!CriaFrmAchaGra()->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam))
        return false;
    TDetalheGrade d;
    m_dm->LeDetalhe(filmat, codmat, codcor, codtam, d);
    TZQuery* q = m_dm->Item;
    ConfiguraCamposItem(false);
    try {
        // A new row is already in insert state; an existing one has to be opened before its
        // product is replaced.
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        // A number is given just to a row that has none, so an item whose product is replaced
        // keeps its place in the list.
        if (q->FieldByName(QStringLiteral("NUMITE")).IsNull())
            NumeraItem();
        // The code the user typed is kept as the search code even when it led to a different
        // reference. When the product was picked in the search window there is no typed code, and
        // the reference takes its place.
        EscreveItem(QStringLiteral("CODBUS"), codigoBusca.trimmed().isEmpty() ? ref : codigoBusca);
        EscreveItem(QStringLiteral("FILMAT"), filmat);
        EscreveItem(QStringLiteral("CODMAT"), codmat);
        q->FieldByName(QStringLiteral("CODCOR")).SetAsInteger(codcor);
        q->FieldByName(QStringLiteral("CODTAM")).SetAsInteger(codtam);
        // A newly chosen product starts at quantity 0, also on an existing item, so a quantity
        // counted for the previous product is not carried over.
        q->FieldByName(QStringLiteral("QTDITE")).SetAsFloat(0);
        EscreveItem(QStringLiteral("DESMAT"), d.DESMAT);
        EscreveItem(QStringLiteral("ESPMAT"), d.ESPMAT);
        EscreveItem(QStringLiteral("UNIMED"), d.UNIMED);
        EscreveItem(QStringLiteral("DECIMA"), d.DECIMA);
        EscreveItem(QStringLiteral("NOMDIV"), d.NOMDIV);
        EscreveItem(QStringLiteral("NOMITDIV"), d.NOMITDIV);
        EscreveItem(QStringLiteral("NOMSUB"), d.NOMSUB);
        EscreveItem(QStringLiteral("NOMITSUB"), d.NOMITSUB);
        EscreveItem(QStringLiteral("REFPRO"), d.REFPRO);
    } catch (...) {
        // The columns are protected again before the exception goes on; otherwise the user could
        // type into them after a failed fill.
        ConfiguraCamposItem(true);
        throw;
    }
    ConfiguraCamposItem(true);
    // Remembers the accepted code. DBCODBUSExit compares against it to ignore a repeated exit and
    // writes it back when a later code is not found.
    m_codbusAnterior = q->FieldByName(QStringLiteral("CODBUS")).AsString();
    MostraDetalhe();
    return true;
}

void TfrmRecProduto::DBCODBUSExit()
{
    // Resolving a code opens search windows and writes to CODBUS, which can trigger the events
    // that lead here again. The flag makes those inner calls return at once.
    if (m_resolvendo || Bloqueada())
        return;
    TZQuery* q = m_dm->Item;
    const QString codigo = q->FieldByName(QStringLiteral("CODBUS")).AsString();
    // The same code typed again over an item keeps the item and its quantity.
    if (codigo == m_codbusAnterior && !q->FieldByName(QStringLiteral("FILMAT")).IsNull())
        return;
    m_resolvendo = true;
    // Its destructor clears the flag on every way out, including the early returns below and
    // exceptions. A flag left set would stop all later codes from being resolved.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{m_resolvendo};
    if (codigo.trimmed().isEmpty()) {
        DBCODBUSCustomDlg();
        return;
    }
    TZQuery* r = m_dm->qrDin_Recepcao;
    QString referencia = codigo.trimmed();
    // The receipt's supplier goes along in the lookup of the code. referencia is passed on to
    // InformaItem as the lookup leaves it, together with the code as typed, which becomes the
    // item's search code.
    bool achou = CriaFrmAchaRef()->LocalizaReferencia(referencia, r->FieldByName(QStringLiteral("FILFOR")).AsString(),
                                                      r->FieldByName(QStringLiteral("CODFOR")).AsString(),
                                                      r->FieldByName(QStringLiteral("TIPFOR")).AsString());
    if (achou)
        achou = InformaItem(referencia, codigo);
    if (achou)
        return;
    // When the code leads to no product, a new row is dropped altogether, while an existing item
    // gets its last accepted code back. That write happens with the flag still set, so it is not
    // resolved again.
    if (q->State() == TZDataSetState::dsInsert && q->FieldByName(QStringLiteral("FILMAT")).IsNull()) {
        q->Cancel();
    } else {
        EscreveItem(QStringLiteral("CODBUS"), m_codbusAnterior);
    }
}

void TfrmRecProduto::DBCODBUSCustomDlg()
{
    if (Bloqueada())
        return;
    if (InformaItem(QString(), QString()))
        return;
    TZQuery* q = m_dm->Item;
    // After a cancelled search a new row still without a product is dropped; a row that already
    // has one is kept.
    if (q->State() == TZDataSetState::dsInsert && q->FieldByName(QStringLiteral("FILMAT")).IsNull())
        q->Cancel();
}

void TfrmRecProduto::DBQTDITEExit()
{
    // An emptied quantity is stored as 0, so later steps find a number in the field.
    TZField& f = m_dm->Item->FieldByName(QStringLiteral("QTDITE"));
    if (f.IsNull())
        f.SetAsFloat(0);
}

void TfrmRecProduto::DBGridItensChanged()
{
    TZQuery* q = m_dm->Item;
    if (!q->Active())
        return;
    // While a code is being resolved the field may hold one that is not accepted yet. Remembering
    // it then would lose the code that DBCODBUSExit has to restore.
    if (!m_resolvendo)
        m_codbusAnterior = q->IsEmpty() && q->State() != TZDataSetState::dsInsert
                               ? QString()
                               : q->FieldByName(QStringLiteral("CODBUS")).AsString();
    MostraDetalhe();
}

void TfrmRecProduto::DBGridItensExit()
{
    TZQuery* q = m_dm->Item;
    // A row being typed or edited is left where it is; the cursor goes back to the first item just
    // when nothing is open.
    if (!q->Active() || q->State() != TZDataSetState::dsBrowse)
        return;
    q->First();
}

void TfrmRecProduto::btIncluiItemClick()
{
    // Values still held in an open editor are written first, so that the state tested below
    // matches what the user sees.
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Item;
    // A new row still waiting for its product is used instead of adding a second blank one.
    if (q->State() == TZDataSetState::dsInsert && q->FieldByName(QStringLiteral("FILMAT")).IsNull())
        return;
    q->CheckBrowseMode();
    q->Append();
    // A blank row has no earlier code. Left over from the previous item, the old code would be
    // written into this row if its own were not found.
    m_codbusAnterior.clear();
    DBGridItens->VaiParaCampo(QStringLiteral("CODBUS"));
    DBGridItens->setFocus();
}

void TfrmRecProduto::btExcluiItemClick()
{
    TZQuery* q = m_dm->Item;
    // A row still being inserted is not yet part of the list, so it is cancelled rather than
    // deleted; otherwise Delete would not be the matching step. An empty list is left alone.
    if (q->State() == TZDataSetState::dsInsert)
        q->Cancel();
    else if (!q->IsEmpty())
        q->Delete();
    MostraDetalhe();
}

void TfrmRecProduto::ColoreCelula(const QString& campo, TZAparenciaCelula& a)
{
    const QString c = campo.toUpper();
    // Grey covers the protected columns, and the whole grid when the receipt is blocked. The
    // tinted pair, CODBUS and QTDITE, is what the user has to fill in; NOVAREF is optional and
    // keeps the grid's normal colours.
    const bool protegido = std::any_of(std::begin(kProtegidos), std::end(kProtegidos),
                                       [&c](const char* p) { return c == QLatin1String(p); });
    if (Bloqueada() || protegido) {
        a.fundo = Cinza();
        return;
    }
    if (c == QLatin1String("CODBUS") || c == QLatin1String("QTDITE")) {
        a.fundo = kInfo;
        a.texto = Qt::black;
    }
}

void TfrmRecProduto::btZoomClick()
{
    m_detalhe = !m_detalhe;
    btZoom->setToolTip(m_detalhe ? S("Desativa exibição detalhada") : S("Ativa exibição detalhada"));
    MostraDetalhe();
}

void TfrmRecProduto::MostraDetalhe()
{
    // The same five values are shown either as grid columns or in the panel below, not in both.
    // The columns are refreshed after the Visible flags change, so that the grid takes them up.
    TZQuery* q = m_dm->Item;
    for (const char* c : {"DESMAT", "ESPMAT", "UNIMED", "NOMITDIV", "NOMITSUB"})
        if (TZField* f = q->FindField(QString::fromLatin1(c)))
            f->Visible = !m_detalhe;
    DBGridItens->AtualizaColunas();
    pnDetalhe->setVisible(m_detalhe);
    if (!m_detalhe)
        return;
    // A row being inserted counts as a row even if the data set is otherwise empty. With no row at
    // all the labels are cleared instead of reading fields.
    const bool linha = q->Active() && (!q->IsEmpty() || q->State() == TZDataSetState::dsInsert);
    const auto valor = [&](const char* c) { return linha ? q->FieldByName(QString::fromLatin1(c)).AsString() : QString(); };
    lbDescricao->setText(valor("DESMAT"));
    lbEspecificacao->setText(valor("ESPMAT"));
    lbUnidade->setText(valor("UNIMED"));
    lbDivisao->setText(valor("NOMITDIV"));
    lbSubdivisao->setText(valor("NOMITSUB"));
    // The heading is the division's own name from the current row, with a general word when the
    // product has none; the subdivision works the same way.
    lbTituloDivisao->setText(valor("NOMDIV").isEmpty() ? S("Divisão") : valor("NOMDIV"));
    lbTituloSubdivisao->setText(valor("NOMSUB").isEmpty() ? S("Subdivisão") : valor("NOMSUB"));
}

// ---------------------------------------------------------------- OK and the save

bool TfrmRecProduto::ValidaNovaReferencia(const QString& novaReferencia)
{
    // A blank value, or one equal to the item's present reference, passes without a query. The
    // comparison uses the current item row, so the caller has to place the cursor on the row being
    // checked, as the loop in OkBtnClick does.
    const QString nova = novaReferencia.trimmed();
    if (nova.isEmpty() || nova == m_dm->Item->FieldByName(QStringLiteral("REFPRO")).AsString().trimmed())
        return true;
    const QString produto = m_dm->ProdutoComReferencia(nova);
    if (produto.isEmpty())
        return true;
    MostraMensagem(S("Referência repetida: ") + QStringLiteral("\r\n") + produto, QStringLiteral("Aviso"), 1);
    return false;
}

namespace {
// Leaves the cursor at the end of the list. Each caller notes the position beforehand and puts it
// back.
QVector<TItemRecepcao> LeItens(TZQuery* q)
{
    QVector<TItemRecepcao> itens;
    for (q->First(); !q->Eof(); q->Next()) {
        TItemRecepcao i;
        i.numite = int(q->FieldByName(QStringLiteral("NUMITE")).AsInteger());
        i.codbus = q->FieldByName(QStringLiteral("CODBUS")).AsString();
        // Just "F" rules out decimals; a null or any other value accepts them.
        i.aceitaDecimais = q->FieldByName(QStringLiteral("DECIMA")).AsString().trimmed() != QLatin1String("F");
        i.quantidade = q->FieldByName(QStringLiteral("QTDITE")).AsFloat();
        i.produtoEncontrado = !q->FieldByName(QStringLiteral("DESMAT")).IsNull();
        i.novaReferencia = q->FieldByName(QStringLiteral("NOVAREF")).AsString();
        i.referencia = q->FieldByName(QStringLiteral("REFPRO")).AsString();
        itens << i;
    }
    return itens;
}
} // namespace

void TfrmRecProduto::OkBtnClick()
{
    // The menu entries and the template list call this method directly, so the button's state has
    // to be tested here as well.
    if (!OkBtn->isEnabled())
        return;
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Item;
    q->CheckBrowseMode();
    // New references: each checked in list order.
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
        const QString nova = q->FieldByName(QStringLiteral("NOVAREF")).AsString();
        if (!nova.trimmed().isEmpty() && !ValidaNovaReferencia(nova)) {
            // The cursor stays on the refused row.
            q->EnableControls();
            return;
        }
    }
    const QVector<TItemRecepcao> itens = LeItens(q);
    // Both passes above move the cursor, so the user's row is restored before the controls are
    // switched on again and any message appears.
    q->GotoBookmark(marca);
    q->EnableControls();
    // The loop above compares each new reference with the products already registered; this check
    // looks at the receipt's items together.
    const QString repetida = ReferenciaRepetidaRecepcao(itens);
    if (!repetida.isEmpty()) {
        MostraMensagem(repetida, QStringLiteral("Aviso"), 1);
        return;
    }
    // This check of the quantities applies when a block is about to be stored, as they may have
    // changed since BtnEncerraClick tested them.
    if (Bloqueada()) {
        const QString falta = FaltaQuantidadeRecepcao(itens);
        if (!falta.isEmpty()) {
            MostraMensagem(falta, QStringLiteral("Aviso"), 1);
            return;
        }
    }
    TZQuery* r = m_dm->qrDin_Recepcao;
    if (r->State() == TZDataSetState::dsBrowse)
        r->Edit();
    // The window returns to the key just after a successful save; a failed one leaves the receipt
    // open for correction.
    if (GravaRecepcao())
        VoltaEscolha();
}

bool TfrmRecProduto::GravaRecepcao()
{
    // closeEvent calls this method without passing through OkBtnClick, so pending edits are
    // written and open rows are posted here too.
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Item;
    TZQuery* r = m_dm->qrDin_Recepcao;
    q->CheckBrowseMode();
    if (r->State() != TZDataSetState::dsBrowse)
        r->Post();
    // A save that fails leaves the cursor on the row the user was on.
    const int linha = q->RecNo();
    // Record numbers are checked against the range because an empty list has no row to return to,
    // and the number of rows may have changed meanwhile.
    const auto voltaLinha = [q, linha] {
        if (linha > 0 && linha <= q->RecordCount())
            q->SetRecNo(linha);
    };
    // LeItens moves the cursor, which is why linha is taken before it. On errors the receipt,
    // posted above, is opened again, so the user can go on typing in the bound fields.
    const QStringList erros = VerificaGravacaoRecepcao(LeItens(q));
    if (!erros.isEmpty()) {
        voltaLinha();
        MostraMensagem(erros.join(QStringLiteral("\r\n")), QStringLiteral("Erro"), 0);
        if (r->State() == TZDataSetState::dsBrowse)
            r->Edit();
        return false;
    }
    m_erroTratado = false;
    // Cleared so that a failure in this save is not blamed on the data set that failed in an
    // earlier one.
    m_dataSetFalhou = nullptr;
    // The protected columns stay open during the save and are closed again on each of the three
    // ways out: abort, error and success.
    ConfiguraCamposItem(false);
    try {
        m_dm->Grava();
    } catch (const EAbort&) {
        // An abort ends the save without a message. The rest is as for an error: same row, receipt
        // open for editing, and false returned.
        ConfiguraCamposItem(true);
        voltaLinha();
        r->Edit();
        return false;
    } catch (const Exception& e) {
        // Everything was rolled back; the receipt and its items stay as typed.
        ConfiguraCamposItem(true);
        voltaLinha();
        if (r->State() == TZDataSetState::dsBrowse)
            r->Edit();
        // When no single row write was noted as failed, the error is reported against the
        // receipt's data set.
        if (!m_erroTratado)
            TrataErroGravacao(m_dataSetFalhou ? *m_dataSetFalhou : *r, e);
        return false;
    }
    ConfiguraCamposItem(true);
    // Printing comes before the caller leaves the receipt, and just after a successful save,
    // because it needs the key that was stored.
    if (m_imprime)
        Imprime();
    return true;
}

void TfrmRecProduto::TrataErroGravacao(TZQuery& q, const Exception& e)
{
    // The program's database-error handling explains it; without one, the error box.
    m_erroTratado = true;
    if (const TTratamentoErroAtualizacao& trata = TratamentoErroAtualizacaoPadrao()) {
        try {
            // The handler may itself end with an abort. It is absorbed here because GravaRecepcao
            // already reports the failure by returning false; let through, it would escape from
            // that method.
            trata(q, e);
        } catch (const EAbort&) {
        }
    } else {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmRecProduto::Imprime()
{
    // The report is opened by the key of the save just made and not from the receipt row, where a
    // new receipt started without SEQUEN.
    m_dm->AbreRelatorio(m_dm->CodfilGravado(), m_dm->SequenGravado());
    QWidget* formulario = nullptr;
    TdmRecProduto* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportRecepcao(dm); }, formulario, QStringLiteral("rpRecepcao"),
        QStringLiteral("dsRecepcao"), ObtemCaminhoRelatorio(pmImprime->RBList.value(0), m_modelo), QString(), QString(),
        QString(), QString(), QString(), QString(), false, true, QString());
    // exec returns when the user closes the report window, and it is deleted at once. Otherwise,
    // as a window created for this one, it could stay in memory until this one is closed.
    janela->exec();
    delete janela;
}

void TfrmRecProduto::MenuItemSalvaClick()
{
    m_imprime = false;
    MenuItemSalva->setChecked(true);
    MenuItemSalvaImprime->setChecked(false);
    OkBtnClick();
}

void TfrmRecProduto::MenuPadraoClick()
{
    m_imprime = true;
    // An empty path stands for the standard layout; without clearing it, the template chosen last
    // would be used again.
    m_modelo.clear();
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    OkBtnClick();
}

// ---------------------------------------------------------------- block, undo, delete, orders

void TfrmRecProduto::BtnEncerraClick()
{
    if (!m_editando)
        return;
    GravaEdicaoPendente(this);
    TZQuery* q = m_dm->Item;
    TZQuery* r = m_dm->qrDin_Recepcao;
    q->CheckBrowseMode();
    if (r->State() == TZDataSetState::dsBrowse)
        r->Edit();
    // Blocking requires the quantities to be complete, so the items are read first with the
    // controls off and the cursor put back. If something is missing the receipt stays unblocked.
    if (!Bloqueada()) {
        const TZBookmark marca = q->GetBookmark();
        q->DisableControls();
        const QString falta = FaltaQuantidadeRecepcao(LeItens(q));
        q->GotoBookmark(marca);
        q->EnableControls();
        if (!falta.isEmpty()) {
            MostraMensagem(falta, QStringLiteral("Erro"), 0);
            return;
        }
        r->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("E"));
        // OK stays on: the block is stored by the next OK, which checks the quantities again.
        MostraBloqueio();
        return;
    }
    // Copies of the signed-in user are passed, and whatever they hold after the authorisation is
    // recorded in FILSUP and CODSUP. The session's own user is not touched.
    QString filial = FilialUsuario, codigo = CodigoUsuario;
    // 0 means authorised and 1 refused, which is told to the user. Any other result changes
    // nothing and shows nothing.
    switch (AutorizaPermissao(filial, codigo, 47, true)) {
    case 0:
        r->FieldByName(QStringLiteral("FLGEST")).SetAsString(QStringLiteral("A"));
        r->FieldByName(QStringLiteral("FILSUP")).SetAsString(filial);
        r->FieldByName(QStringLiteral("CODSUP")).SetAsString(codigo);
        // The full change of state is needed here: a receipt opened blocked has OK switched off,
        // and MostraBloqueio alone would not switch it on.
        HabilitaEdicao(true);
        break;
    case 1:
        MostraMensagem(S("Desbloqueio não autorizado!"), QStringLiteral("Mensagem"), 1);
        break;
    default:
        break;
    }
}

void TfrmRecProduto::BtnDesfazClick()
{
    if (!BtnDesfaz->isEnabled())
        return;
    GravaEdicaoPendente(this);
    // As an open receipt counts as changed, leaving it this way asks for confirmation. Any answer
    // other than yes keeps everything as it is.
    if (m_editando || HaAlteracoes()) {
        if (MostraMensagem(S("Foram alterados dados da recepção. Deseja abandonar as alterações?"),
                           S("Abandono de alteração"), 3)
            != idYes)
            return;
    }
    VoltaEscolha();
}

void TfrmRecProduto::BtnExcluirClick()
{
    if (MostraMensagem(S("Confirma a exclusão desta recepção?"), S("Exclusão"), 3) != idYes)
        return;
    // The same parts that LeRecepcao requires must be present, since a failed deletion reads the
    // receipt again from these fields. The subseries is not among them because it may be blank.
    if (Filial().isEmpty() || ComboDlgFor->text().trimmed().isEmpty() || edNroSerie->text().trimmed().isEmpty()
        || edNroNota->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Dados incompletos."), QStringLiteral("Erro"), 0);
        return;
    }
    GravaEdicaoPendente(this);
    m_dm->Item->CheckBrowseMode();
    try {
        m_dm->Exclui();
    } catch (const Exception& e) {
        MostraMensagem(S("Não foi possível excluir!") + QStringLiteral("\r\n") + e.Message(), QStringLiteral("Erro"), 0);
        // The receipt is read again as stored.
        LeRecepcao();
        return;
    }
    VoltaEscolha();
}

void TfrmRecProduto::btnPedidosClick()
{
    TZQuery* r = m_dm->qrDin_Recepcao;
    // The supplier is taken from the open receipt and not from the key fields, so the orders
    // searched belong to the supplier the receipt will be stored with.
    const QString filfor = r->Active() && !r->IsEmpty() ? r->FieldByName(QStringLiteral("FILFOR")).AsString() : QString();
    const QString codfor = r->Active() && !r->IsEmpty() ? r->FieldByName(QStringLiteral("CODFOR")).AsString() : QString();
    if (filfor.trimmed().isEmpty() || codfor.trimmed().isEmpty()) {
        MostraMensagem(S("Código da filial ou Código do Fornecedor") + QLatin1Char('\r') + S("não foram informados. Verifique."),
                       QStringLiteral("Aviso"), 1);
        return;
    }
    GravaEdicaoPendente(this);
    // The item being typed is completed before the orders window opens, as that window may work on
    // the same item list.
    m_dm->Item->CheckBrowseMode();
    CriaFrmBuscaPedidos()->AbreForm(codfor, filfor, this);
    DBGridItens->setEnabled(true);
}

// ---------------------------------------------------------------- keys and closing

void TfrmRecProduto::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // In the search-code cell Esc is swallowed here, so giving up a code does not bring up the
        // question about abandoning the whole receipt.
        if (DBGridItens->CampoSelecionado().toUpper() == QLatin1String("CODBUS") && DBGridItens->hasFocus())
            return;
        // While a receipt is edited Esc means undo; while the key is being chosen the undo button
        // is off and Esc closes the window.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            close();
        return;
    }
    // Enter moves to the next field like Tab, except in the grid, which handles it itself, and in
    // the remarks, where it starts a new line.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !DBGridItens->isAncestorOf(focusWidget())
        && focusWidget() != DBGridItens && focusWidget() != edObserv && !edObserv->isAncestorOf(focusWidget())) {
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmRecProduto::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    if (m_editando || HaAlteracoes()) {
        // Yes closes just if the save succeeds, no goes on to drop the changes, and any other
        // answer keeps the window open. Here too, a successful save prints when printing is the
        // chosen mode.
        switch (MostraMensagem(S("Dados alterados. Salvar alterações antes de fechar ?"), QStringLiteral("Aviso"), 4)) {
        case idYes:
            if (!GravaRecepcao()) {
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
    // Whatever is still pending is dropped before the window goes, which matters when the data
    // module was passed in and stays alive with these data sets.
    TdmRecProduto::Descarta(m_dm->Item);
    TdmRecProduto::Descarta(m_dm->qrDin_Recepcao);
    m_dm->ItensRelat->Close();
    m_dm->Fornecedor->Close();
    e->accept();
}
