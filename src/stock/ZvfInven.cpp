#include "ZvfInven.h"

#include "ZVUArquivoInteiro.h"
#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFINVAB.h"
#include "ZVFLCGRA.h"
#include "ZVFLCINV.h"
#include "ZVFRELAT.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUFNGER.h"
#include "ZVUInven.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTransacao.h"
#include "ZVUZelvarException.h"
#include "ZvdInven.h"
#include "zvfcoletor.h"
#include "zvfrInve.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmInventario", [](QWidget* pai) { return new TfrmInventario(pai); });

std::function<QString(QWidget*)> TfrmInventario::EscolheArquivoColetor = [](QWidget* pai) {
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Escolha o arquivo com os dados obtidos pelo coletor"),
                                        QCoreApplication::applicationDirPath());
};
std::function<QString(QWidget*)> TfrmInventario::EscolheArquivoExportacao = [](QWidget* pai) {
    QFileDialog d(pai, QStringLiteral("Salvar exportação"), QString(), QStringLiteral("Arquivos de Texto (*.txt)"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("txt"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
};
// The new-inventory dialog belongs to the pricing subsystem: it is found by its registry
// name and asked for its new-inventory mode (1); absent, "&Novo" does nothing. The registry
// answers with the product-action window made at start-up, which every caller shares: it
// is not ours to free.
std::function<QString(QWidget*)> TfrmInventario::NovoInventario = [](QWidget* pai) -> QString {
    const TFabricaJanela fabrica = FabricaJanela(QStringLiteral("frmAcaoPro"));
    if (!fabrica)
        return QString();
    QWidget* janela = fabrica(pai);
    if (!janela)
        return QString();
    QMetaObject::invokeMethod(janela, "ConfiguraAcao", Q_ARG(int, 1));
    return janela->property("SequenciaGerada").toString();
};

namespace {
const QString kContagem = QStringLiteral("MenuItemSalvaImprimeContagem=\\INVCONTA");
const QString kConferencia = QStringLiteral("MenuItemSalvaImprimeConferencia=\\INVCONFE");
const QStringList kCamposDetalhe = {QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"), QStringLiteral("ITEDIV"),
                                    QStringLiteral("ITESUB"), QStringLiteral("UNIMED")};
const QStringList kCamposEditaveis = {QStringLiteral("CONULT"), QStringLiteral("DIFERE"), QStringLiteral("REFPRO")};

QToolButton* NovoBotao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QString Texto(TZQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo)).AsString(); }
// A flag raised for the length of a block.
struct Sinaliza {
    bool& b;
    explicit Sinaliza(bool& x) : b(x) { b = true; }
    ~Sinaliza() { b = false; }
};
const QString kFormatoIncompativel =
    QStringLiteral("Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n");

bool EmEdicao(TZQuery* q) { return q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert; }

// While the new-inventory dialog is on screen with "Considerar produtos desativados" not
// ticked, the inactive products stay out of the list.
bool SemProdutosDesativados()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAcaoPro") && w->isVisible()) {
            const auto* caixa = w->findChild<QCheckBox*>(QStringLiteral("ck_despro"));
            return !caixa || !caixa->isChecked();
        }
    return false;
}
} // namespace

TfrmInventario::TfrmInventario(QWidget* pai, TdmInventario* dm) : QWidget(pai), m_dm(dm ? dm : new TdmInventario(this))
{
    setObjectName(QStringLiteral("frmInventario"));
    setWindowTitle(QStringLiteral("Inventários"));
    MontaTela();
    VinculaEventos();
    AtualizaEstado();
}

TfrmInventario::~TfrmInventario()
{
    Grade->SetDataSet(nullptr);
    m_dm->FechaTudo();
    m_dm->Coletores->Close();
}

void TfrmInventario::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    // Key bar and toolbar.
    auto* barra = new QHBoxLayout;
    barra->addWidget(new QLabel(QStringLiteral("Código:"), this));
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    PreencheComboDominio(cbFilial, 31);
    for (int i = 0; i < cbFilial->count(); ++i)
        if (cbFilial->itemData(i).toString() == FilialAtual)
            cbFilial->setCurrentIndex(i);
    barra->addWidget(cbFilial);
    edSequen = new QLineEdit(this);
    edSequen->setObjectName(QStringLiteral("edSequen"));
    edSequen->setMaxLength(10);
    edSequen->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *\\d{0,10}$")), edSequen));
    barra->addWidget(edSequen);
    btBusca = NovoBotao(this, "btBusca", QStringLiteral("&Busca"));
    btNovo = NovoBotao(this, "btNovo", QStringLiteral("&Novo"));
    btFiltra = NovoBotao(this, "btFiltra", QStringLiteral("&Filtra"));
    btFiltra->setCheckable(true);
    btDesfaz = NovoBotao(this, "btDesfaz", QStringLiteral("&Desfaz"));
    btCancela = NovoBotao(this, "btCancela", QStringLiteral("&Cancela"));
    btExporta = NovoBotao(this, "btExporta", QStringLiteral("E&xporta"));
    btImporta = NovoBotao(this, "btImporta", QStringLiteral("&Importa"));
    btOk = NovoBotao(this, "btOk", QStringLiteral("O&K"));
    for (QToolButton* b : {btBusca, btNovo, btFiltra, btDesfaz, btCancela, btExporta, btImporta, btOk})
        barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);

    // The OK menu: save, save and print one of the sheets (built-in or a custom report of
    // INVCONTA / INVCONFE), apply.
    mnOk = new TRBPopupMenu(this);
    mnOk->setObjectName(QStringLiteral("mnOk"));
    mnOk->RBIniVar = QStringLiteral("Inventario");
    mnOk->RBList = {kContagem, kConferencia};
    Salva = mnOk->addAction(QStringLiteral("Salva"));
    Salva->setObjectName(QStringLiteral("Salva"));
    auto* contagem = new QMenu(QStringLiteral("Salva e Imprime Contagem"), mnOk);
    MenuItemSalvaImprimeContagem = mnOk->addMenu(contagem);
    MenuItemSalvaImprimeContagem->setObjectName(QStringLiteral("MenuItemSalvaImprimeContagem"));
    PadraoContagem = contagem->addAction(QStringLiteral("Padrao"));
    PadraoContagem->setObjectName(QStringLiteral("PadraoContagem"));
    auto* conferencia = new QMenu(QStringLiteral("Salva e Imprime Conferência"), mnOk);
    MenuItemSalvaImprimeConferencia = mnOk->addMenu(conferencia);
    MenuItemSalvaImprimeConferencia->setObjectName(QStringLiteral("MenuItemSalvaImprimeConferencia"));
    PadraoConferencia = conferencia->addAction(QStringLiteral("Padrão"));
    PadraoConferencia->setObjectName(QStringLiteral("PadraoConferencia"));
    AplicaDataAtual = mnOk->addAction(QStringLiteral("Aplica (Atualiza Saldo utilizando data atual)"));
    AplicaDataAtual->setObjectName(QStringLiteral("AplicaDataAtual"));
    AplicaDataInventario = mnOk->addAction(QStringLiteral("Aplica (Atualiza Saldo utilizando data do inventário)"));
    AplicaDataInventario->setObjectName(QStringLiteral("AplicaDataInventario"));
    for (QAction* a : {Salva, MenuItemSalvaImprimeContagem, MenuItemSalvaImprimeConferencia, AplicaDataAtual,
                       AplicaDataInventario})
        a->setCheckable(true);
    Salva->setChecked(true);
    btOk->setMenu(mnOk);
    btOk->setPopupMode(QToolButton::MenuButtonPopup);

    // "Inventário".
    gbInventario = new QGroupBox(QStringLiteral("Inventário"), this);
    gbInventario->setObjectName(QStringLiteral("gbInventario"));
    auto* g = new QGridLayout(gbInventario);
    edTitulo = new QLineEdit(gbInventario);
    edTitulo->setObjectName(QStringLiteral("edTitulo"));
    edTitulo->setMaxLength(60);
    lbCriador = new QLabel(gbInventario);
    lbCriador->setObjectName(QStringLiteral("CRIADOR"));
    lbDatCri = new QLabel(gbInventario);
    lbDatCri->setObjectName(QStringLiteral("DATCRI"));
    lbEncerrador = new QLabel(gbInventario);
    lbEncerrador->setObjectName(QStringLiteral("ENCERRADOR"));
    lbDatEnc = new QLabel(gbInventario);
    lbDatEnc->setObjectName(QStringLiteral("DATENC"));
    cbSituacao = new QComboBox(gbInventario);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    cbSituacao->addItem(QStringLiteral("Aberto"), QStringLiteral("A"));
    cbSituacao->addItem(QStringLiteral("Encerrado"), QStringLiteral("E"));
    cbSituacao->addItem(QStringLiteral("Cancelado"), QStringLiteral("C"));
    cbSituacao->setCurrentIndex(-1);
    cbSituacao->setEnabled(false);
    cbOrdem = new QComboBox(gbInventario);
    cbOrdem->setObjectName(QStringLiteral("cbOrdem"));
    cbOrdem->addItems(OrdensInventario());
    cbSubEstoque = new QComboBox(gbInventario);
    cbSubEstoque->setObjectName(QStringLiteral("cbSubEstoque"));
    PreencheComboDominio(cbSubEstoque, 68);
    cbSubEstoque->setCurrentIndex(-1);
    cbSubEstoque->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Título:"), gbInventario), 0, 0);
    g->addWidget(edTitulo, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Criador por:"), gbInventario), 1, 0);
    g->addWidget(lbCriador, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Data:"), gbInventario), 1, 2);
    g->addWidget(lbDatCri, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Encerrado por:"), gbInventario), 2, 0);
    g->addWidget(lbEncerrador, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Data:"), gbInventario), 2, 2);
    g->addWidget(lbDatEnc, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Situação atual:"), gbInventario), 3, 0);
    g->addWidget(cbSituacao, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordenar por:"), gbInventario), 3, 2);
    g->addWidget(cbOrdem, 3, 3);
    g->addWidget(new QLabel(QStringLiteral("Sub-estoque:"), gbInventario), 4, 0);
    g->addWidget(cbSubEstoque, 4, 1);

    // "Itens de Inventário".
    auto* divisor = new QSplitter(Qt::Vertical, this);
    divisor->addWidget(gbInventario);
    gbItens = new QGroupBox(QStringLiteral("Itens de Inventário"), divisor);
    gbItens->setObjectName(QStringLiteral("gbItens"));
    auto* itens = new QVBoxLayout(gbItens);
    auto* linha = new QHBoxLayout;
    Grade = new TZGrade(gbItens);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->AllowInsert = false;
    Grade->AllowDelete = false;
    Grade->SetSelected({QStringLiteral("NUMITE\t5\tN°\tT"), QStringLiteral("REFPRO\t16\tReferência\tF"),
                        QStringLiteral("REFBAS\t14\tReferência~Básica\tT"), QStringLiteral("LOCALI\t20\tLocalização\tT"),
                        QStringLiteral("DESMAT\t30\tDescrição\tT"), QStringLiteral("ESPMAT\t20\tEspecificação\tT"),
                        QStringLiteral("ITEDIV\t10\tDivisão\tT"), QStringLiteral("ITESUB\t10\tSub Divisão\tT"),
                        QStringLiteral("UNIMED\t6\tUnidade\tT"), QStringLiteral("QTDEST\t12\tEstoque\tT"),
                        QStringLiteral("RESERV\t12\tReserva\tT"), QStringLiteral("CONPRI\t12\tPrimeira~Contagem\tT"),
                        QStringLiteral("CONSEG\t12\tSegunda~Contagem\tT"), QStringLiteral("CONTER\t12\tTerceira~Contagem\tT"),
                        QStringLiteral("CONQUA\t12\tQuarta~Contagem\tT"), QStringLiteral("CONULT\t12\tÚltima~Contagem\tF"),
                        QStringLiteral("CLASS1\t12\tClasse 1\tT"), QStringLiteral("CLASS2\t12\tClasse 2\tT"),
                        QStringLiteral("CLASS3\t12\tClasse 3\tT"), QStringLiteral("CLASS4\t12\tClasse 4\tT"),
                        QStringLiteral("DESDEP\t14\tDepartamento\tT"), QStringLiteral("DESMAR\t14\tMarca\tT"),
                        QStringLiteral("EM_TRANSITO\t12\tEm Trânsito\tT")});
    Grade->SetDataSet(m_dm->Itens);
    Grade->SetColunasFixas(1);
    linha->addWidget(Grade, 1);
    auto* lado = new QVBoxLayout;
    btInclui = NovoBotao(gbItens, "btInclui", QStringLiteral("+"));
    btInclui->setToolTip(QStringLiteral("Inclui item"));
    btRemove = NovoBotao(gbItens, "btRemove", QStringLiteral("-"));
    btRemove->setToolTip(QStringLiteral("Remove item"));
    btDetalhe = NovoBotao(gbItens, "btDetalhe", QStringLiteral("..."));
    btDetalhe->setCheckable(true);
    btDetalhe->setToolTip(QStringLiteral("Ativa exibição detalhada"));
    lado->addWidget(btInclui);
    lado->addWidget(btRemove);
    lado->addWidget(btDetalhe);
    lado->addStretch();
    linha->addLayout(lado);
    itens->addLayout(linha);
    pnDetalhes = new QGroupBox(QStringLiteral("Detalhes"), gbItens);
    pnDetalhes->setObjectName(QStringLiteral("pnDetalhes"));
    auto* det = new QVBoxLayout(pnDetalhes);
    gdDetalhes = new QTableWidget(1, 5, pnDetalhes);
    gdDetalhes->setObjectName(QStringLiteral("gdDetalhes"));
    gdDetalhes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gdDetalhes->verticalHeader()->hide();
    gdDetalhes->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"),
                                           QStringLiteral("Unid."), QString(), QString()});
    gdDetalhes->setMaximumHeight(70);
    det->addWidget(gdDetalhes);
    pnDetalhes->hide();
    itens->addWidget(pnDetalhes);
    divisor->addWidget(gbItens);
    raiz->addWidget(divisor, 1);
    resize(1000, 650);

    // Enter moves to the next control everywhere in the form except the grid.
    for (QWidget* w : {static_cast<QWidget*>(cbFilial), static_cast<QWidget*>(edSequen),
                       static_cast<QWidget*>(edTitulo), static_cast<QWidget*>(cbOrdem)})
        w->installEventFilter(this);
}

void TfrmInventario::VinculaEventos()
{
    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });
    connect(btFiltra, &QToolButton::clicked, this, [this] { btFiltraClick(); });
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btCancela, &QToolButton::clicked, this, [this] { btCancelaClick(); });
    connect(btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(btInclui, &QToolButton::clicked, this, [this] { btIncluiClick(); });
    connect(btRemove, &QToolButton::clicked, this, [this] { btRemoveClick(); });
    connect(btDetalhe, &QToolButton::clicked, this, [this] { btDetalheClick(); });
    connect(btImporta, &QToolButton::clicked, this, [this] { btColetorClick(); });
    connect(btExporta, &QToolButton::clicked, this, [this] { btExportaClick(); });
    connect(Salva, &QAction::triggered, this, [this] { EscolheModo(0, Salva); });
    connect(PadraoContagem, &QAction::triggered, this, [this] {
        m_modelo.clear();
        m_entradaRelatorio = kContagem;
        EscolheModo(1, MenuItemSalvaImprimeContagem);
    });
    connect(PadraoConferencia, &QAction::triggered, this, [this] {
        m_modelo.clear();
        m_entradaRelatorio = kConferencia;
        EscolheModo(2, MenuItemSalvaImprimeConferencia);
    });
    mnOk->OnRBEventItem = [this](QAction* item) {
        m_modelo = mnOk->CaminhoEscolhido();
        const bool contagem = item->property("RBEntrada").toString() == QLatin1String("MenuItemSalvaImprimeContagem");
        m_entradaRelatorio = contagem ? kContagem : kConferencia;
        EscolheModo(contagem ? 1 : 2, contagem ? MenuItemSalvaImprimeContagem : MenuItemSalvaImprimeConferencia);
    };
    connect(AplicaDataAtual, &QAction::triggered, this, [this] { ConfirmaAplicacao(1); });
    connect(AplicaDataInventario, &QAction::triggered, this, [this] { ConfirmaAplicacao(2); });
    connect(edTitulo, &QLineEdit::textEdited, this, [this](const QString& texto) {
        TZQuery* h = m_dm->Inventario;
        if (!m_editando || !h->Active())
            return;
        if (!EmEdicao(h))
            h->Edit();
        h->FieldByName(QStringLiteral("TITINV")).SetAsString(texto);
    });
    connect(cbOrdem, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // The new order applies to the next load; a loaded list is reordered without losing edits.
        // Header edits (title, cancel/reactivate) count as pending too.
        if (m_editando && m_dm->Itens->Active() && !Alterado())
            Recarrega();
    });

    TZQuery* q = m_dm->Itens;
    q->AfterScroll = [this](TZQuery&) { AtualizaDetalhes(); };
    // A posted row keeps its number, also when the difference filter hides it at once (an
    // added row left empty): the next number goes after it.
    q->BeforePost = [this](TZQuery& ds) {
        m_maiorItem = std::max(m_maiorItem, static_cast<int>(ds.FieldByName(QStringLiteral("NUMITE")).AsInteger()));
    };
    Grade->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { ColoreCelula(campo, a); };
    connect(Grade->Modelo(), &TZDataSetModel::CelulaAlterada, this,
            [this](int campo) { CelulaAlterada(m_dm->Itens->Fields(campo).FieldName().toUpper()); });
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    referencia.aoClicar = [this](TZGrade&) {
        if (m_itemReservado == 0 || m_dm->Itens->RecordCount() > 0)
            m_itemReservado = ProximoItem();
        IncluiProduto(QString());
    };
    Grade->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
}

QString TfrmInventario::FilialChave() const
{
    const QString dado = cbFilial->currentData().toString();
    return dado.isEmpty() ? cbFilial->currentText().left(3) : dado.left(3);
}

bool TfrmInventario::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (objeto == edSequen && evento->type() == QEvent::FocusOut && edSequen->isEnabled() && !m_editando &&
        !m_carregando) {
        // Leaving the sequence field loads the inventory; a dialog or menu opening over the
        // window, or the user switching windows, is not leaving it.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            CarregaInventario(FilialChave(), edSequen->text());
    }
    return QWidget::eventFilter(objeto, evento);
}

// ------------------------------------------------------------------------ loading

void TfrmInventario::CarregaInventario(const QString& filial, const QString& sequencia)
{
    if (m_editando)
        return;
    Sinaliza guarda(m_carregando);
    const QString seq = sequencia.trimmed();
    m_somenteLeitura = false;
    if (seq.isEmpty() || !m_dm->AbreInventario(filial, SequenciaInventario(seq))) {
        m_dm->Inventario->Close();
        MostraMensagem(QStringLiteral("Código não existe!"), QStringLiteral("Aviso"), 1);
        edSequen->clear();
        MostraCabecalho();
        cbFilial->setFocus();
        return;
    }
    m_sequencia = SequenciaInventario(seq);
    edSequen->setText(m_sequencia);
    for (int i = 0; i < cbFilial->count(); ++i)
        if (cbFilial->itemData(i).toString() == filial)
            cbFilial->setCurrentIndex(i);
    MostraCabecalho();
    if (filial != FilialAtual) {
        MostraMensagem(QStringLiteral("Para editar esse inventário é preciso estar logado na respectiva filial"),
                       QStringLiteral("Aviso"), 1);
        m_somenteLeitura = true;
        AtualizaEstado();
        m_somenteLeitura = false;
        return;
    }
    m_dm->Inventario->Edit();
    m_semDesativados = SemProdutosDesativados();
    m_dm->AbreItens(filial, m_sequencia, cbOrdem->currentIndex(), m_semDesativados);
    AplicaFiltro();
    ProtegeCampos(true);
    if (btDetalhe->isChecked())
        AplicaDetalhe();
    m_editando = true;
    m_somenteLeitura = Texto(m_dm->Inventario, "FLGEST") == QLatin1String("E");
    AtualizaEstado();
    AtualizaDetalhes();
}

void TfrmInventario::MostraCabecalho()
{
    TZQuery* h = m_dm->Inventario;
    const bool tem = h->Active() && !h->IsEmpty();
    edTitulo->setText(tem ? Texto(h, "TITINV") : QString());
    lbCriador->setText(tem ? Texto(h, "CRIADOR") : QString());
    lbEncerrador->setText(tem ? Texto(h, "ENCERRADOR") : QString());
    const auto data = [&](const char* c) {
        return tem && !h->FieldByName(QString::fromLatin1(c)).IsNull()
                   ? h->FieldByName(QString::fromLatin1(c)).Value().toDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                   : QString();
    };
    lbDatCri->setText(data("DATCRI"));
    lbDatEnc->setText(data("DATENC"));
    cbSituacao->setCurrentIndex(tem ? cbSituacao->findData(Texto(h, "FLGEST")) : -1);
    cbSubEstoque->setCurrentIndex(tem && !h->FieldByName(QStringLiteral("CODMUL")).IsNull()
                                      ? cbSubEstoque->findData(h->FieldByName(QStringLiteral("CODMUL")).Value())
                                      : -1);
    if (tem && cbSubEstoque->currentIndex() < 0 && !h->FieldByName(QStringLiteral("CODMUL")).IsNull())
        for (int i = 0; i < cbSubEstoque->count(); ++i)
            if (cbSubEstoque->itemData(i).toString() == Texto(h, "CODMUL"))
                cbSubEstoque->setCurrentIndex(i);
}

void TfrmInventario::AtualizaEstado()
{
    TZQuery* h = m_dm->Inventario;
    const QString situacao = h->Active() && !h->IsEmpty() ? Texto(h, "FLGEST") : QString();
    const bool editando = m_editando;
    const bool cinza = m_somenteLeitura || situacao == QLatin1String("E");
    for (QWidget* w : {static_cast<QWidget*>(cbFilial), static_cast<QWidget*>(edSequen), static_cast<QWidget*>(btBusca),
                       static_cast<QWidget*>(btNovo)})
        w->setEnabled(!editando);
    for (QToolButton* b : {btFiltra, btDesfaz, btImporta, btCancela, btOk, btExporta, btDetalhe})
        b->setEnabled(editando);
    gbInventario->setEnabled(editando && !cinza);
    edTitulo->setEnabled(editando && !cinza);
    cbOrdem->setEnabled(editando && !cinza);
    const bool aberto = situacao == QLatin1String("A");
    btInclui->setEnabled(editando && aberto);
    btRemove->setEnabled(editando && aberto);
    AplicaDataAtual->setEnabled(editando && !cinza);
    AplicaDataInventario->setEnabled(editando && !cinza);
    if (situacao == QLatin1String("E"))
        btFiltra->setEnabled(false);
    btCancela->setText(situacao == QLatin1String("C") ? QStringLiteral("&Ativa") : QStringLiteral("&Cancela"));
    Grade->ReadOnly = !(editando && aberto && !cinza);
    Grade->Editing = !Grade->ReadOnly;
    Grade->AtualizaColunas();
    Grade->setEditTriggers(Grade->ReadOnly ? QAbstractItemView::NoEditTriggers
                                           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                 QAbstractItemView::AnyKeyPressed);
    const QString chave = editando ? QStringLiteral("background: lightgray;") : QStringLiteral("background: white;");
    cbFilial->setStyleSheet(chave);
    edSequen->setStyleSheet(chave);
    const bool branco = editando && !cinza;
    edTitulo->setStyleSheet(branco ? QStringLiteral("background: white;") : QStringLiteral("background: lightgray;"));
    cbOrdem->setStyleSheet(edTitulo->styleSheet());
    Grade->AtualizaCores();
}

void TfrmInventario::ProtegeCampos(bool protege)
{
    TZQuery* q = m_dm->Itens;
    if (!q->Active())
        return;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const QString nome = q->Fields(i).FieldName().toUpper();
        q->Fields(i).ReadOnly = protege && !kCamposEditaveis.contains(nome);
    }
}

void TfrmInventario::AplicaFiltro()
{
    TZQuery* q = m_dm->Itens;
    // Right after a load: every row is seen once to know the highest item number.
    if (q->Filtered())
        q->SetFiltered(false);
    m_maiorItem = 0;
    const int coluna = q->IndiceCampo(QStringLiteral("NUMITE"));
    for (int i = 0; i < q->RecordCount(); ++i)
        m_maiorItem = std::max(m_maiorItem, q->ValorLinha(i, coluna).toInt());
    if (m_semDesativados)
        // Items of inactive products are left out of the list, not out of the numbering.
        m_maiorItem = std::max(m_maiorItem, m_dm->MaiorItem(FilialChave(), m_sequencia));
    if (btFiltra->isChecked()) {
        q->OnFilterRecord = [](TZQuery& ds) { return ds.FieldByName(QStringLiteral("DIFERE")).AsFloat() != 0.0; };
        q->SetFiltered(true);
    } else {
        q->SetFiltered(false);
        q->OnFilterRecord = nullptr;
    }
}

void TfrmInventario::AplicaDetalhe()
{
    TZQuery* q = m_dm->Itens;
    const bool ligado = btDetalhe->isChecked();
    if (q->Active()) {
        for (const QString& c : kCamposDetalhe)
            q->FieldByName(c).Visible = !ligado;
        Grade->AtualizaColunas();
    }
    pnDetalhes->setVisible(ligado);
    btDetalhe->setToolTip(ligado ? QStringLiteral("Desativa exibição detalhada") : QStringLiteral("Ativa exibição detalhada"));
    AtualizaDetalhes();
}

void TfrmInventario::AtualizaDetalhes()
{
    TZQuery* q = m_dm->Itens;
    const bool tem = q->Active() && !q->IsEmpty();
    auto valor = [&](const char* c) { return tem ? Texto(q, c) : QString(); };
    gdDetalhes->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Especificação"),
                                           QStringLiteral("Unid."), valor("NOMDIV"), valor("NOMSUB")});
    const char* campos[] = {"DESMAT", "ESPMAT", "UNIMED", "ITEDIV", "ITESUB"};
    for (int i = 0; i < 5; ++i)
        gdDetalhes->setItem(0, i, new QTableWidgetItem(valor(campos[i])));
}

void TfrmInventario::ColoreCelula(const QString& campo, TZAparenciaCelula& a)
{
    a.texto = Qt::black;
    const bool aberto = m_dm->Inventario->Active() && Texto(m_dm->Inventario, "FLGEST") == QLatin1String("A");
    const QString c = campo.toUpper();
    if (aberto && !m_somenteLeitura && c == QLatin1String("CONULT"))
        a.fundo = Qt::white;
    else if (aberto && !m_somenteLeitura && c == QLatin1String("REFPRO"))
        a.fundo = QColor(255, 255, 225);
    else
        a.fundo = QColor(Qt::lightGray);
}

// ------------------------------------------------------------------------ item entry

int TfrmInventario::ProximoItem() const
{
    TZQuery* q = m_dm->Itens;
    if (!q->Active())
        return 1;
    // Hidden rows count too, through the highest number known; the filter and the current
    // row are left as they are.
    int maior = m_maiorItem;
    const int coluna = q->IndiceCampo(QStringLiteral("NUMITE"));
    // The row being appended holds the number reserved for it, not one of the list's.
    const int entrando = q->State() == TZDataSetState::dsInsert ? q->LinhaAtual() : -1;
    for (int i = 0; i < q->RecordCount(); ++i)
        if (i != entrando)
            maior = std::max(maior, q->ValorLinha(i, coluna).toInt());
    return maior + 1;
}

void TfrmInventario::btIncluiClick()
{
    TZQuery* q = m_dm->Itens;
    if (!q->Active())
        return;
    q->CheckBrowseMode();
    m_itemReservado = ProximoItem();
    q->Append();
    q->FieldByName(QStringLiteral("NUMITE")).ReadOnly = false;
    q->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(m_itemReservado);
    q->FieldByName(QStringLiteral("NUMITE")).ReadOnly = true;
    Grade->setFocus();
    Grade->VaiParaCampo(QStringLiteral("REFPRO"));
}

void TfrmInventario::btRemoveClick()
{
    TZQuery* q = m_dm->Itens;
    if (!q->Active() || q->IsEmpty())
        return;
    q->Delete();
    m_itemReservado = 0;
}

void TfrmInventario::CelulaAlterada(const QString& campo)
{
    if (campo == QLatin1String("CONULT"))
        UltimaContagemAlterada();
    else if (campo == QLatin1String("REFPRO"))
        // After the cell's editor has closed: the entry may remove the row.
        QMetaObject::invokeMethod(this, [this] { ReferenciaDigitada(); }, Qt::QueuedConnection);
}

void TfrmInventario::ReferenciaDigitada()
{
    TZQuery* q = m_dm->Itens;
    if (m_buscando || !q->Active() || !EmEdicao(q))
        return;
    const QString referencia = Texto(q, "REFPRO").trimmed();
    if (referencia.isEmpty() && q->State() == TZDataSetState::dsEdit && !Texto(q, "FILMAT").isEmpty())
        // A reference cleared on a row that holds a product: the row keeps its own, and the
        // search that follows adds a new row.
        RemoveLinhaEntrada();
    if (m_itemReservado == 0)
        m_itemReservado = ProximoItem();
    IncluiProduto(referencia);
}

void TfrmInventario::UltimaContagemAlterada()
{
    TZQuery* q = m_dm->Itens;
    TZField& conult = q->FieldByName(QStringLiteral("CONULT"));
    if (!conult.IsNull() && conult.AsFloat() < 0) {
        conult.Clear();
        MostraMensagem(QStringLiteral("Valor inválido!"), QStringLiteral("Erro"), 0);
    }
    TContagens c{q->FieldByName(QStringLiteral("CONPRI")).Value(), q->FieldByName(QStringLiteral("CONSEG")).Value(),
                 q->FieldByName(QStringLiteral("CONTER")).Value(), q->FieldByName(QStringLiteral("CONQUA")).Value(),
                 conult.Value()};
    q->FieldByName(QStringLiteral("DIFERE")).SetAsFloat(DiferencaEdicao(c, q->FieldByName(QStringLiteral("QTDEST")).Value()));
}

void TfrmInventario::RemoveLinhaEntrada()
{
    TZQuery* q = m_dm->Itens;
    if (q->State() == TZDataSetState::dsInsert) {
        q->Cancel();
    } else if (q->State() == TZDataSetState::dsEdit) {
        if (!Texto(q, "FILMAT").isEmpty()) {
            // A row that holds a product keeps it, and the counts typed into it: only the
            // refused reference goes back to the product's own.
            q->FieldByName(QStringLiteral("REFPRO")).ReadOnly = false;
            q->FieldByName(QStringLiteral("REFPRO")).SetValue(m_dm->ReferenciaGrade(
                Texto(q, "FILMAT"), Texto(q, "CODMAT"), static_cast<int>(q->FieldByName(QStringLiteral("CODCOR")).AsInteger()),
                static_cast<int>(q->FieldByName(QStringLiteral("CODTAM")).AsInteger())));
        } else {
            q->Cancel();
            // A row added in this session and never filled goes as a whole.
            if (!q->IsEmpty() && Texto(q, "FILMAT").isEmpty())
                q->Delete();
        }
    }
    Grade->viewport()->update();
}

bool TfrmInventario::Duplicado(const QString& referencia, const QString& filmat, const QString& codmat, int codcor,
                               int codtam)
{
    TZQuery* q = m_dm->Itens;
    const int atual = q->LinhaAtual();
    const int cRef = q->IndiceCampo(QStringLiteral("REFPRO")), cFil = q->IndiceCampo(QStringLiteral("FILMAT")),
              cMat = q->IndiceCampo(QStringLiteral("CODMAT")), cCor = q->IndiceCampo(QStringLiteral("CODCOR")),
              cTam = q->IndiceCampo(QStringLiteral("CODTAM"));
    for (int i = 0; i < q->RecordCount(); ++i) {
        if (i == atual && EmEdicao(q))
            continue;
        if (q->ValorLinha(i, cRef).toString().trimmed() == referencia.trimmed() &&
            q->ValorLinha(i, cFil).toString() == filmat && q->ValorLinha(i, cMat).toString() == codmat &&
            q->ValorLinha(i, cCor).toInt() == codcor && q->ValorLinha(i, cTam).toInt() == codtam)
            return true;
    }
    return false;
}

bool TfrmInventario::VerificaProdutoAberto(const QString& filmat, const QString& codmat, int codcor, int codtam)
{
    const QString sql = QStringLiteral("SELECT ") + QuotedStr(filmat) + QStringLiteral(" AS FILMAT,") + QuotedStr(codmat) +
                        QStringLiteral(" AS CODMAT,") + QString::number(codcor) + QStringLiteral(" AS CODCOR,") +
                        QString::number(codtam) + QStringLiteral(" AS CODTAM FROM DUAL");
    return TfrmInventarioAberto::VerificaInventarioAberto(sql, false, 0, m_dm, this);
}

void TfrmInventario::IncluiProduto(const QString& referencia)
{
    TZQuery* q = m_dm->Itens;
    if (m_buscando || !q->Active())
        return;
    Sinaliza guarda(m_buscando);
    const bool temLinhaEntrada = !referencia.isEmpty() || q->State() == TZDataSetState::dsInsert;
    const auto termina = [&] {
        if (temLinhaEntrada)
            RemoveLinhaEntrada();
        m_itemReservado = 0;
        Grade->viewport()->update();
    };
    // 1. The grade search (a reference that exists is taken at once).
    QString ref = referencia;
    TfrmAchaGra* busca = CriaFrmAchaGra();
    if (!busca->LocalizaGrade(ref) || ref.trimmed().isEmpty()) {
        termina();
        return;
    }
    // 2. The grade item.
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    if (!busca->ObtemChaveGrade(ref, filmat, codmat, codcor, codtam)) {
        termina();
        return;
    }
    // 3. Already in this count.
    if (Duplicado(ref, filmat, codmat, codcor, codtam)) {
        MostraMensagem(QStringLiteral("Este produto já foi incluido neste inventário"), QStringLiteral("Aviso"), 0);
        termina();
        return;
    }
    // 4. In an open count.
    if (!VerificaProdutoAberto(filmat, codmat, codcor, codtam)) {
        termina();
        return;
    }
    // 5. Packaging.
    if (m_dm->ControlaEmbalagem(filmat, codmat, codcor, codtam)) {
        MostraMensagem(QStringLiteral("Este produto possui controle de embalagem"), QStringLiteral("Aviso"), 0);
        termina();
        return;
    }
    // 6. The row.
    ProtegeCampos(false);
    q->DisableControls();
    const bool vaziaInserida = q->State() == TZDataSetState::dsInsert && Texto(q, "REFPRO").trimmed().isEmpty();
    if (referencia.isEmpty() && !vaziaInserida) {
        q->CheckBrowseMode();
        q->Append();
    }
    const bool preenchido = PreencheItem(ref, filmat, codmat, codcor, codtam);
    q->EnableControls();
    ProtegeCampos(true);
    if (!preenchido)
        RemoveLinhaEntrada();
    m_itemReservado = 0;
    Grade->viewport()->update();
}

bool TfrmInventario::PreencheItem(const QString& referencia, const QString& filmat, const QString& codmat, int codcor,
                                  int codtam)
{
    Q_UNUSED(codcor);
    Q_UNUSED(codtam);
    if (m_dm->ProdutoKit(filmat, codmat)) {
        MostraMensagem(QStringLiteral("Este produto é um produto header de KIT e não pode ser inserido neste inventário!"),
                       QStringLiteral("Aviso"), 2);
        return false;
    }
    TZQuery* q = m_dm->Itens;
    TZQuery* p = m_dm->PreencheItem;
    m_dm->AbrePreencheItem(referencia, FilialChave(), m_dm->Inventario->FieldByName(QStringLiteral("CODMUL")).Value());
    if (!EmEdicao(q))
        q->Edit();
    const bool tem = !p->IsEmpty();
    for (const char* c : {"LOCALI", "REFPRO", "DESMAT", "ESPMAT", "CUSREP", "ITEDIV", "ITESUB", "NOMDIV", "NOMSUB",
                          "NOMITDIV", "NOMITSUB", "UNIMED", "CODFIL", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "QTDEST",
                          "RESERV", "EM_TRANSITO"}) {
        const QString nome = QString::fromLatin1(c);
        q->FieldByName(nome).SetValue(tem ? p->FieldByName(nome).Value() : QVariant());
    }
    q->FieldByName(QStringLiteral("SEQUEN")).SetAsString(SequenciaInventario(edSequen->text()));
    const int numero = m_itemReservado > 0 ? m_itemReservado : ProximoItem();
    m_maiorItem = std::max(m_maiorItem, numero);
    q->FieldByName(QStringLiteral("NUMITE")).SetAsInteger(numero);
    for (const char* c : {"CONPRI", "CONSEG", "CONTER", "CONQUA", "CONULT"})
        q->FieldByName(QString::fromLatin1(c)).Clear();
    q->FieldByName(QStringLiteral("DIFERE")).SetAsFloat(0);
    p->Close();
    return true;
}

// ------------------------------------------------------------------------ saving

void TfrmInventario::SaiDoControle()
{
    if (QWidget* foco = QApplication::focusWidget(); foco && Grade->isAncestorOf(foco) && foco != Grade) {
        // A cell editor open: its value goes in as leaving the cell does.
        Grade->setFocus();
        QApplication::processEvents();
    }
    if (m_dm->Itens->Active() && EmEdicao(m_dm->Itens))
        m_dm->Itens->Post();
}

bool TfrmInventario::Alterado() const
{
    TZQuery* h = m_dm->Inventario;
    TZQuery* i = m_dm->Itens;
    const bool cabecalho = h->Active() && (h->UpdatesPending() || h->Modified());
    const bool itens = i->Active() && (i->UpdatesPending() || EmEdicao(i));
    return cabecalho || itens;
}

void TfrmInventario::TrataErroBanco(const Exception& e)
{
    // The database-error dialog explains it; it ends with a silent stop.
    if (const TTratamentoErroAtualizacao& trata = TratamentoErroAtualizacaoPadrao()) {
        try {
            trata(*m_dm->Inventario, e);
        } catch (const EAbort&) {
        }
    } else {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
    }
}

void TfrmInventario::VoltaEdicao()
{
    if (m_dm->Inventario->Active() && !EmEdicao(m_dm->Inventario))
        m_dm->Inventario->Edit();
}

// The save's checks (title, last counts, references) over every row, those the difference
// filter hides too; the problems are shown together and false returned.
bool TfrmInventario::VerificaGravacao()
{
    TZQuery* h = m_dm->Inventario;
    TZQuery* q = m_dm->Itens;
    QStringList problemas;
    if (h->Active() && !Texto(h, "CODFIL").isEmpty() && Texto(h, "TITINV").trimmed().isEmpty())
        problemas << QStringLiteral("Título do Inventário deve ser informado!");
    // The checks see every row, those the difference filter hides too.
    const bool filtrado = q->Active() && q->Filtered();
    if (filtrado)
        q->SetFiltered(false);
    if (q->Active()) {
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next()) {
            const QString numite = Texto(q, "NUMITE");
            if (!q->FieldByName(QStringLiteral("CONULT")).IsNull() && q->FieldByName(QStringLiteral("CONULT")).AsFloat() < 0)
                problemas << QStringLiteral("Última contagem inválida no item nº ") + numite + QStringLiteral("!");
            if (Texto(q, "REFPRO").trimmed().isEmpty())
                problemas << (numite.isEmpty()
                                  ? QStringLiteral("Informe a referência para o último produto inserido!")
                                  : QStringLiteral("Informe a referência do produto no item nº ") + numite + QStringLiteral("!"));
        }
        q->First();
        q->EnableControls();
    }
    if (filtrado)
        q->SetFiltered(true);
    if (!problemas.isEmpty()) {
        MostraMensagem(problemas.join(QStringLiteral("\n")), QStringLiteral("Erro"), 0);
        return false;
    }
    return true;
}

bool TfrmInventario::GravaInventario()
{
    SaiDoControle();
    setUpdatesEnabled(false);
    struct Fim {
        TfrmInventario* f;
        ~Fim()
        {
            f->ProtegeCampos(true);
            f->setUpdatesEnabled(true);
            f->cbFilial->setFocus();
        }
    } fim{this};
    if (!VerificaGravacao())
        return false;
    TZQuery* h = m_dm->Inventario;
    TZQuery* q = m_dm->Itens;
    try {
        if (EmEdicao(h))
            h->Post();
        m_dm->Grava();
    } catch (const EAbort&) {
        // Already explained by the database-error dialog.
        VoltaEdicao();
        return false;
    } catch (const TZelvarException& e) {
        // Refused before anything was written (the count changed hands meanwhile).
        VoltaEdicao();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return false;
    } catch (const Exception& e) {
        VoltaEdicao();
        TrataErroBanco(e);
        return false;
    }
    if (m_modoImpressao != 0 && q->Active()) {
        m_dm->AbreItens(FilialChave(), m_sequencia, cbOrdem->currentIndex(), m_semDesativados);
        AplicaFiltro();
        Imprime();
    }
    m_editando = false;
    q->Close();
    AtualizaEstado();
    return true;
}

void TfrmInventario::Imprime()
{
    const bool contagem = m_modoImpressao == 1;
    QWidget* formulario = nullptr;
    TdmInventario* dm = m_dm;
    TFRMRELATORIOS* janela = TFRMRELATORIOS::CriaRelatorio(
        this, [dm]() -> QWidget* { return new TfrmReportInventario(dm); }, formulario,
        contagem ? QStringLiteral("rpInventarioContagem") : QStringLiteral("rpInventarioConferencia"),
        contagem ? QStringLiteral("dsInventarioContagem") : QStringLiteral("dsInventarioConferencia"),
        ObtemCaminhoRelatorio(contagem ? kContagem : kConferencia, m_modelo), QString(), QString(), QString(), QString(),
        QString(), QString(), false, true, QString());
    janela->exec();
    delete janela;
}

void TfrmInventario::EscolheModo(int modo, QAction* item)
{
    m_modoImpressao = modo;
    for (QAction* a : {Salva, MenuItemSalvaImprimeContagem, MenuItemSalvaImprimeConferencia, AplicaDataAtual,
                       AplicaDataInventario})
        a->setChecked(a == item);
    btOk->setText(modo == 0 ? QStringLiteral("O&K") : QStringLiteral("O&K (Imprime)"));
    btOkClick();
}

void TfrmInventario::btOkClick()
{
    if (!btOk->isEnabled())
        return;
    GravaInventario();
}

// ------------------------------------------------------------------------ other commands

void TfrmInventario::btBuscaClick()
{
    QString filial, sequencia;
    TfrmAchaInv* busca = CriaFrmAchaInv();
    if (!busca->LocalizaInventario(filial, sequencia))
        return;
    for (int i = 0; i < cbFilial->count(); ++i)
        if (cbFilial->itemData(i).toString() == filial)
            cbFilial->setCurrentIndex(i);
    edSequen->setText(sequencia);
    CarregaInventario(filial, sequencia);
}

void TfrmInventario::btNovoClick()
{
    const QString sequencia = NovoInventario ? NovoInventario(this) : QString();
    if (sequencia.trimmed().isEmpty())
        return;
    for (int i = 0; i < cbFilial->count(); ++i)
        if (cbFilial->itemData(i).toString() == FilialAtual)
            cbFilial->setCurrentIndex(i);
    edSequen->setText(sequencia);
    CarregaInventario(FilialAtual, sequencia);
}

void TfrmInventario::Recarrega()
{
    const QString filial = FilialChave();
    const QString sequencia = m_sequencia;
    m_dm->FechaTudo();
    m_editando = false;
    CarregaInventario(filial, sequencia);
}

void TfrmInventario::btFiltraClick()
{
    // Reloads the inventory: pending changes are dropped.
    Recarrega();
}

void TfrmInventario::btDesfazClick()
{
    SaiDoControle();
    if (Alterado() || (m_dm->Inventario->Active() && EmEdicao(m_dm->Inventario))) {
        if (MostraMensagem(QStringLiteral("Foram alterados dados de Inventário. Deseja abandonar as alterações?"),
                           QStringLiteral("Abandono de alteração"), 3) != idYes)
            return;
    }
    m_dm->FechaTudo();
    m_editando = false;
    MostraCabecalho();
    AtualizaEstado();
    cbFilial->setFocus();
}

void TfrmInventario::btCancelaClick()
{
    TZQuery* h = m_dm->Inventario;
    if (!h->Active())
        return;
    const QString situacao = Texto(h, "FLGEST");
    if (situacao != QLatin1String("A") && situacao != QLatin1String("C"))
        return;
    if (!EmEdicao(h))
        h->Edit();
    h->FieldByName(QStringLiteral("FLGEST")).SetAsString(situacao == QLatin1String("A") ? QStringLiteral("C")
                                                                                         : QStringLiteral("A"));
    MostraCabecalho();
    AtualizaEstado();
}

void TfrmInventario::btDetalheClick() { AplicaDetalhe(); }

void TfrmInventario::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_F12:
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_F4:
        if (btBusca->isEnabled())
            btBuscaClick();
        return;
    case Qt::Key_F10:
        if (btNovo->isEnabled())
            btNovoClick();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmInventario::closeEvent(QCloseEvent* e)
{
    SaiDoControle();
    if (m_editando && Alterado()) {
        switch (MostraMensagem(
            QStringLiteral("Foram alterados dados do Inventário. Deseja gravar as alterações antes de sair da tela?"),
            QStringLiteral("Aviso"), 4)) {
        case idYes:
            if (!GravaInventario()) {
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
    m_dm->FechaTudo();
    m_editando = false;
    e->accept();
}

// ------------------------------------------------------------------------ applying

void TfrmInventario::ConfirmaAplicacao(int modoData)
{
    TZQuery* h = m_dm->Inventario;
    if (!h->Active() || !m_editando)
        return;
    if (Texto(h, "FLGEST") == QLatin1String("C")) {
        MostraMensagem(QStringLiteral("Não é permitido aplicar inventário cancelado."), QStringLiteral("Inventário Cancelado"), 1);
        return;
    }
    // The save that follows an apply checks the title and the items: those checks come first,
    // so that an apply they would refuse writes nothing at all.
    SaiDoControle();
    if (!VerificaGravacao())
        return;
    if (MostraMensagem(QStringLiteral("Deseja aplicar este Inventário?"), QStringLiteral("Aplicar Inventário"), 3) != idYes)
        return;
    for (QAction* a : {Salva, MenuItemSalvaImprimeContagem, MenuItemSalvaImprimeConferencia})
        a->setChecked(false);
    AplicaDataAtual->setChecked(true);
    AplicaDataInventario->setChecked(true);
    btOk->setText(QStringLiteral("O&K (Aplica)"));
    m_modoImpressao = 0;
    bool aplicado = false;
    try {
        aplicado = AplicaInventario(modoData);
    } catch (const EAbort&) {
        // Explained by the database-error dialog; everything was rolled back.
        return;
    }
    if (aplicado) {
        MostraMensagem(QStringLiteral("Operação realizada com sucesso."), QStringLiteral("Aviso"), 1);
        GravaInventario();
    } else {
        MostraMensagem(QStringLiteral("Algum problema ocorreu. Tente novamente!"), QStringLiteral("Aviso"), 1);
    }
}

bool TfrmInventario::AplicaInventario(int modoData)
{
    const int resposta = MostraMensagem(QStringLiteral("Considerar os produtos não contados como zero?"),
                                        QStringLiteral("ATENÇÃO!!!"), 4);
    if (resposta != idYes && resposta != idNo)
        return false;
    SaiDoControle();
    TZQuery* h = m_dm->Inventario;
    if (EmEdicao(h))
        h->Post();
    try {
        m_dm->Aplica(modoData, resposta == idYes, FilialUsuario, CodigoUsuario, QDateTime::currentDateTime());
    } catch (const EAbort&) {
        VoltaEdicao();
        throw;
    } catch (const Exception& e) {
        VoltaEdicao();
        // The failure reaches the user through the database-error dialog, which ends in a
        // silent stop.
        if (const TTratamentoErroAtualizacao& trata = TratamentoErroAtualizacaoPadrao())
            trata(*h, e);
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        throw EAbort();
    }
    VoltaEdicao();
    MostraCabecalho();
    // Closed by now: the window shows it so, whatever the save that follows does.
    AtualizaEstado();
    return true;
}

// ------------------------------------------------------------------------ collector files

void TfrmInventario::btColetorClick()
{
    TZQuery* h = m_dm->Inventario;
    if (!m_editando || !h->Active())
        return;
    if (Texto(h, "FLGEST") == QLatin1String("C")) {
        MostraMensagem(QStringLiteral("Não é permitido importar inventário cancelado."), QStringLiteral("Inventário Cancelado"),
                       1);
        return;
    }
    TfrmEscolheColetor escolha(m_dm, this);
    if (!escolha.Escolhe())
        return;
    ImportaColetor();
}

void TfrmInventario::ImportaColetor()
{
    const TLayoutColetor layout = m_dm->LayoutAtual();
    if (MostraMensagem(QStringLiteral("Caso exista mais de uma leitura para o mesmo produto o sistema irá somar os valores. "
                                      "\r\nTodas as referências de vendas serão consideradas.\r\nConfirma importar?"),
                       QStringLiteral("Confirmação"), 3) != idYes)
        return;
    const QString arquivo = EscolheArquivoColetor ? EscolheArquivoColetor(this) : QString();
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        MostraMensagem(kFormatoIncompativel + f.errorString(), QStringLiteral("Erro"), 0);
        return;
    }
    QByteArray dados;
    try {
        dados = LeArquivoInteiro(f);
    } catch (const EInOutError& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    f.close();
    const QStringList linhas = LinhasDoArquivo(layout, QString::fromLatin1(dados));
    SaiDoControle();
    TZQuery* h = m_dm->Inventario;
    TZQuery* q = m_dm->Itens;
    const QString codfil = Texto(h, "CODFIL");
    const QString sequen = Texto(h, "SEQUEN");
    try {
        TTransacaoEscopo t(*m_dm->Conexao());
        for (const QString& linha : linhas) {
            const TLeituraColetor leitura = LeLinhaColetor(layout, linha);
            m_dm->InsereLeitura(leitura.referencia, FilialAtual, leitura.quantidade, layout.zerosEsquerda);
        }
        // The review waits for a person: until it is answered the transaction holds only this
        // session's readings, and the inventory's header is locked after it.
        TfrmColetor revisao(m_dm, this);
        if (!revisao.MostraDados()) {
            t.Rollback();
            VoltaEdicao();
            return;
        }
        m_dm->TravaCabecalho();
        if (EmEdicao(h))
            h->Post();
        h->ApplyUpdates();
        q->ApplyUpdates();
        m_dm->AtualizaContagens(codfil, sequen);
        m_dm->LimpaLeituras();
        t.Commit();
        h->CommitUpdates();
        q->CommitUpdates();
    } catch (const EAbort&) {
        VoltaEdicao();
        return;
    } catch (const TZelvarException& e) {
        VoltaEdicao();
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    } catch (const Exception& e) {
        VoltaEdicao();
        MostraMensagem(kFormatoIncompativel + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // The counts as the database now holds them, with the full item query (every ordering).
    Recarrega();
}

QString TfrmInventario::ObtemSqlExportacao()
{
    const QString sql = m_dm->ObtemSqlExportacao();
    return sql.trimmed().isEmpty() ? QStringLiteral("Formato de exportação não definido.") : sql;
}

void TfrmInventario::btExportaClick()
{
    const QString sql = ObtemSqlExportacao();
    if (sql == QStringLiteral("Formato de exportação não definido.")) {
        MostraMensagem(sql, QStringLiteral("Erro"), 0);
        return;
    }
    try {
        QStringList linhas;
        int modificadas = 0;
        for (const QString& r : m_dm->ExecutaExportacao(sql)) {
            bool cortada = false;
            linhas << LinhaExportacao(r, cortada);
            modificadas += cortada ? 1 : 0;
        }
        const QString arquivo = EscolheArquivoExportacao ? EscolheArquivoExportacao(this) : QString();
        if (arquivo.isEmpty())
            return;
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(f.errorString());
        QByteArray dados;
        for (const QString& l : linhas)
            dados += TextoParaCp1252(l) + QByteArrayLiteral("\r\n");
        if (f.write(dados) != dados.size())
            throw Exception(f.errorString());
        f.close();
        MostraMensagem(modificadas == 0 ? QStringLiteral("Arquivo de exportação gerado com sucesso!")
                                        : QStringLiteral("Arquivo de exportação gerado, porém com ") +
                                              QString::number(modificadas) + QStringLiteral(" referências modificadas."),
                       QStringLiteral("Aviso"), 1);
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro durante a exportação. ") + e.Message(), QStringLiteral("Erro"), 0);
    }
}
