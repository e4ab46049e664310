/*
 * Drives a window that lists collection titles and carries them from search to bank file. Painel
 * copies the criteria into a plain structure, MontaFiltro turns it into the filter kept in
 * m_filtro, and the data module m_dm runs the query and holds the datasets behind the grid and the
 * bound detail editors. Moving to another row runs AtualizaTitulo, which sets locks, colours and
 * details for the new title. The window is either in its search state or its listed state,
 * switched by EstadoListado. The flags m_validado and m_gravado enforce the order search,
 * validate, save, generate: a search clears both, and Gerar refuses to run until both are set
 * again.
 */
#include "ZVFMANTIT.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVDMANTIT.h"
#include "ZVFCOBBAN.h"
#include "ZVFLCPAR.h"
#include "ZVFREGTIT.h"
#include "ZVFREMTIT.h"
#include "ZVFVisLctos.h"
#include "ZVUCobreBemFiltro.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

// Tells the window "frmCobreBem" what it was opened for. btCobreBemClick sets it before creating
// that window: 0 for Remessa, 1 for Boleto, 2 for Arquivo, 3 for the main part of the button.
int ModoCobreBem = 0;

// Runs during static initialisation, so the name can be looked up before any instance of the
// window exists. Whoever creates the window by name depends on this exact string.
static TRegistraJanela s_registro("frmManTitulo", [](QWidget* pai) -> QWidget* { return new TfrmManTitulo(pai); });

namespace {

// The accented literals in this file must reach this function as UTF-8 bytes. Tab captions are
// compared later through the same conversion, so both sides of that comparison decode alike.
QString N(const char* s) { return QString::fromUtf8(s); }

// Enabled editors on the window colour, disabled ones on the button face.
void Pinta(QWidget* w, bool habilitado)
{
    // The colour is read from the application's palette, not from the widget's own, so calling
    // this again and again never builds on a colour set by an earlier call.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Brazilian format with two decimals: 1234.5 becomes "1.234,50".
QString Numero2(Currency v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.ParaReal(), 'f', 2); }

// Paired by position with ValoresSituacao below: index 2 is "Protestado" here and "T" there. An
// item added or moved in one list must be added or moved in the other, or the grid and the detail
// combo show the wrong state.
const QStringList CaptionsSituacao = {QStringLiteral("Aberto"), QStringLiteral("Inconsistente"), QStringLiteral("Protestado"),
                                      QStringLiteral("Pago"), QStringLiteral("Cancelado")};
const QStringList ValoresSituacao = {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("T"), QStringLiteral("P"),
                                     QStringLiteral("C")};

// The index is shared with chkDatas, dtDe and dtAte and with the array pares in Painel. Positions
// 0 to 2 are built on the page "Fatura", 3 to 5 on "Remessa e Retorno".
const char* const NomesDatas[6] = {"Venda", "Vencimento", "Pagamento", "Data de Solicitação", "Data de Envio",
                                   "Data do Retorno"};

} // namespace

// The component is set up by its own window; its setting (local INI, "CobreBemX", on by
// default) lets a site turn it off.
bool ComponenteCobrancaInstalado()
{
    // The setting is read first, and when it is off the registry is not asked. The name must stay
    // the one btCobreBemClick passes to FabricaJanela, which relies on this test having succeeded.
    return TIniFile(ObtemArquivoIni()).ReadBool(QStringLiteral("Geral"), QStringLiteral("CobreBemX"), true)
        && JanelaRegistrada(QStringLiteral("frmCobreBem"));
}

// The order of the builders matters. MontaDetalhes ends in Habilita2, which touches sbProtestar
// from MontaBotoes, and LigaCriterios connects check boxes that MontaPainel must have created. A
// caller may hand in its own data module; with null one is created here.
TfrmManTitulo::TfrmManTitulo(QWidget* pai, TdmManTitulo* dm)
    : QWidget(pai)
    , m_dm(dm ? dm : CriaDmManTitulo())
{
    setObjectName(QStringLiteral("frmManTitulo"));
    setWindowTitle(N("Manutenção de Cobrança Escritural"));
    // An accepted close deletes the window, so nothing may keep a plain pointer to it beyond that
    // point. closeEvent keeps it alive by ignoring the event.
    setAttribute(Qt::WA_DeleteOnClose);
    // The builders reach this grid again through layout(): row 0 holds the criteria, row 1 the
    // button bar, row 2 the title grid with the details beside it.
    auto* l = new QGridLayout(this);
    Q_UNUSED(l);
    MontaPainel();
    MontaBotoes();
    MontaGrade();
    MontaDetalhes();
    LigaCriterios();
    resize(1100, 700);
    if (QScreen* tela = QGuiApplication::primaryScreen(); tela && tela->size().width() == 800)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The callback captures this window. It is removed before the child widgets are destroyed, so a
// later scroll of the dataset cannot reach widgets that are gone.
TfrmManTitulo::~TfrmManTitulo() { m_dm->qrDin_Titulos->AfterScroll = nullptr; }

QToolButton* TfrmManTitulo::Botao(const char* nome, const QString& texto, const QString& dica)
{
    // The window is the parent for the moment only; when MontaBotoes adds the button to the bar's
    // layout, the bar becomes its parent.
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    return b;
}

// ------------------------------------------------------------------ search panel

void TfrmManTitulo::MontaPainel()
{
    // One container for all criteria, so HabilitaFiltros can disable them with a single call and
    // find their check boxes by searching its children.
    pnFiltros = new QTabWidget(this);
    auto* abas = static_cast<QTabWidget*>(pnFiltros);
    auto* fatura = new QWidget(abas);
    auto* titulo = new QWidget(abas);
    auto* remessa = new QWidget(abas);
    MontaPaginaFatura(fatura);
    MontaPaginaTitulo(titulo);
    MontaPaginaRemessa(remessa);
    abas->addTab(fatura, QStringLiteral("Fatura"));
    abas->addTab(titulo, N("Título"));
    abas->addTab(remessa, QStringLiteral("Remessa e Retorno"));
    static_cast<QGridLayout*>(layout())->addWidget(pnFiltros, 0, 0, 1, 2);
}

void TfrmManTitulo::MontaPaginaFatura(QWidget* p)
{
    auto* g = new QGridLayout(p);
    chkFilialDoc = new QCheckBox(N("Filial Doc.:"), p);
    cbFilialDoc = new QComboBox(p);
    // The combos carry the code as item data, which Painel reads and findData searches.
    // cdCliCodigoExit instead takes the first three characters of the caption of cbCliFilial, so
    // that caption has to begin with the branch code.
    PreencheComboDominio(cbFilialDoc, 31);
    chkECF = new QCheckBox(QStringLiteral("ECF:"), p);
    edECF = new QLineEdit(p);
    chkSerie = new QCheckBox(N("Série:"), p);
    edSerie = new QLineEdit(p);
    chkNumero = new QCheckBox(N("Número:"), p);
    edNumero = new QLineEdit(p);
    chkParcela = new QCheckBox(QStringLiteral("Parcela:"), p);
    spParcela = new QSpinBox(p);
    spParcela->setRange(0, 999999999);
    chkCliente = new QCheckBox(QStringLiteral("Cliente"), p);
    cbCliFilial = new QComboBox(p);
    PreencheComboDominio(cbCliFilial, 31);
    cdCliCodigo = new QLineEdit(p);
    cdCliCodigo->setObjectName(QStringLiteral("cdCliCodigo"));
    // The code's dialog button: the partner search without a key.
    acCliCodigo = cdCliCodigo->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    acCliCodigo->setObjectName(QStringLiteral("acCliCodigo"));
    acCliCodigo->setToolTip(QStringLiteral("Pesquisar cliente"));
    connect(acCliCodigo, &QAction::triggered, this, [this] {
        m_buscandoCliente = true; // leaving the code for the dialog runs nothing
        BuscaCliente(QString(), QString());
        m_buscandoCliente = false;
    });
    edCliNome = new QLineEdit(p);
    edCliNome->setReadOnly(true);
    int linha = 0;
    // The row advances in the second addWidget, which keeps a check box and its editor on the same
    // row.
    for (auto [c, e] : {std::pair<QCheckBox*, QWidget*>{chkFilialDoc, cbFilialDoc}, {chkECF, edECF}, {chkSerie, edSerie},
                        {chkNumero, edNumero}, {chkParcela, spParcela}, {chkCliente, cbCliFilial}}) {
        g->addWidget(c, linha, 0);
        g->addWidget(e, linha++, 1);
    }
    // Six pairs filled rows 0 to 5 and linha is now 6, so linha - 1 is the customer's row. The
    // code and the name go beside the branch, in columns 2 and 3.
    g->addWidget(cdCliCodigo, linha - 1, 2);
    g->addWidget(edCliNome, linha - 1, 3);
    for (int i = 0; i < 3; ++i) {
        // Both ends of a period start at today, so ticking the box without touching the dates
        // searches for this one day.
        chkDatas[i] = new QCheckBox(N(NomesDatas[i]), p);
        dtDe[i] = new QDateEdit(QDate::currentDate(), p);
        dtAte[i] = new QDateEdit(QDate::currentDate(), p);
        g->addWidget(chkDatas[i], linha, 0);
        g->addWidget(dtDe[i], linha, 1);
        g->addWidget(dtAte[i], linha++, 2);
    }
}

void TfrmManTitulo::MontaPaginaTitulo(QWidget* p)
{
    auto* g = new QGridLayout(p);
    chkPortador = new QCheckBox(QStringLiteral("Portador"), p);
    cbPortador = new QComboBox(p);
    PreencheComboDominio(cbPortador, 62);
    chkBanco = new QCheckBox(QStringLiteral("Banco:"), p);
    cbBanco = new QComboBox(p);
    PreencheComboDominio(cbBanco, 63);
    chkAgencia = new QCheckBox(N("Agência:"), p);
    edAgencia = new QLineEdit(p);
    chkConta = new QCheckBox(QStringLiteral("Conta:"), p);
    edConta = new QLineEdit(p);
    chkCarteira = new QCheckBox(QStringLiteral("Carteira:"), p);
    cbCarteira = new QComboBox(p);
    PreencheComboDominio(cbCarteira, 64);
    chkEspecie = new QCheckBox(N("Espécie:"), p);
    cbEspecie = new QComboBox(p);
    PreencheComboDominio(cbEspecie, 66);
    int linha = 0;
    for (auto [c, e] : {std::pair<QCheckBox*, QWidget*>{chkPortador, cbPortador}, {chkBanco, cbBanco},
                        {chkAgencia, edAgencia}, {chkConta, edConta}, {chkCarteira, cbCarteira}, {chkEspecie, cbEspecie}}) {
        g->addWidget(c, linha, 0);
        g->addWidget(e, linha++, 1);
    }
    ckAberto = new QCheckBox(QStringLiteral("Aberto"), p);
    ckPago = new QCheckBox(QStringLiteral("Pago"), p);
    ckInconsistente = new QCheckBox(QStringLiteral("Inconsistente"), p);
    ckCancelado = new QCheckBox(QStringLiteral("Cancelado"), p);
    ckProtestado = new QCheckBox(QStringLiteral("Protestado"), p);
    int col = 0;
    for (QCheckBox* c : {ckAberto, ckPago, ckInconsistente, ckCancelado, ckProtestado}) {
        // All states start ticked, so a first search is not narrowed by state. These boxes have no
        // editor and are therefore absent from LigaCriterios.
        c->setChecked(true);
        g->addWidget(c, linha, col++);
    }
}

void TfrmManTitulo::MontaPaginaRemessa(QWidget* p)
{
    auto* g = new QGridLayout(p);
    int linha = 0;
    // Continues the shared date index where MontaPaginaFatura stopped; between them the two loops
    // must cover 0 to 5, because LigaCriterios and Painel walk all six.
    for (int i = 3; i < 6; ++i) {
        chkDatas[i] = new QCheckBox(N(NomesDatas[i]), p);
        dtDe[i] = new QDateEdit(QDate::currentDate(), p);
        dtAte[i] = new QDateEdit(QDate::currentDate(), p);
        g->addWidget(chkDatas[i], linha, 0);
        g->addWidget(dtDe[i], linha, 1);
        g->addWidget(dtAte[i], linha++, 2);
    }
    ckRetornoProblemas = new QCheckBox(QStringLiteral("Retorno com Problemas"), p);
    ckRetornoRejeicoes = new QCheckBox(N("Retorno com Rejeições"), p);
    ckNuncaEnviado = new QCheckBox(QStringLiteral("Nunca enviado para o banco"), p);
    ckEnvioPendente = new QCheckBox(QStringLiteral("Envio pendente"), p);
    for (QCheckBox* c : {ckRetornoProblemas, ckRetornoRejeicoes, ckNuncaEnviado, ckEnvioPendente})
        g->addWidget(c, linha++, 0, 1, 3);
    // This pair excludes each other, yet both may be off. Unticking the other box emits its
    // toggled signal with false, which its handler ignores, so the two handlers do not call each
    // other endlessly.
    connect(ckNuncaEnviado, &QCheckBox::toggled, this, [this](bool v) {
        if (v)
            ckEnvioPendente->setChecked(false);
    });
    connect(ckEnvioPendente, &QCheckBox::toggled, this, [this](bool v) {
        if (v)
            ckNuncaEnviado->setChecked(false);
    });
}

// A check box enables its editor(s), painted on the window colour or the button face.
void TfrmManTitulo::LigaCriterios()
{
    // The list of editors is captured by value because the slot outlives this call. An editor is
    // enabled when its box is both ticked and enabled, but the colour follows the tick alone: a
    // branch combo under a ticked, locked box is disabled and still painted like an open editor.
    const auto liga = [this](QCheckBox* c, QList<QWidget*> editores) {
        const auto aplica = [c, editores] {
            for (QWidget* e : editores) {
                e->setEnabled(c->isChecked() && c->isEnabled());
                Pinta(e, c->isChecked());
            }
        };
        connect(c, &QCheckBox::toggled, this, aplica);
        // Applied once by hand, because connecting emits nothing and the editors would otherwise
        // start enabled under unticked boxes.
        aplica();
    };
    liga(chkFilialDoc, {cbFilialDoc});
    liga(chkECF, {edECF});
    liga(chkSerie, {edSerie});
    liga(chkNumero, {edNumero});
    liga(chkParcela, {spParcela});
    liga(chkCliente, {cbCliFilial, cdCliCodigo});
    liga(chkPortador, {cbPortador});
    liga(chkBanco, {cbBanco});
    liga(chkAgencia, {edAgencia});
    liga(chkConta, {edConta});
    liga(chkCarteira, {cbCarteira});
    liga(chkEspecie, {cbEspecie});
    for (int i = 0; i < 6; ++i)
        liga(chkDatas[i], {dtDe[i], dtAte[i]});
    // The signal comes on Return as well as when the focus leaves, so the code is checked in both
    // cases.
    connect(cdCliCodigo, &QLineEdit::editingFinished, this, [this] { cdCliCodigoExit(); });
}

// A user tied to one branch keeps its box checked and locked when the panel is enabled again
// (each editor follows its box only while the box is enabled): the branch lock outlives a
// search or Cancelar on purpose.
void TfrmManTitulo::HabilitaFiltros(bool sim)
{
    pnFiltros->setEnabled(sim);
    if (!sim)
        return;
    // The panel has to be enabled before this loop: a child of a disabled panel reports itself as
    // disabled, and the slots from LigaCriterios would then lock all editors. Emitting the signal
    // with the current state runs those slots without changing a tick.
    for (QCheckBox* c : pnFiltros->findChildren<QCheckBox*>())
        Q_EMIT c->toggled(c->isChecked());
}

// Takes a snapshot of the criteria with no reference to the widgets. Values are copied even when
// their box is off; the ck flags travel with them to tell which ones count.
TPainelTitulos TfrmManTitulo::Painel() const
{
    TPainelTitulos p;
    // Hands over the code stored with the item, not the caption. A combo without a selection
    // yields an empty string.
    const auto combo = [](QComboBox* c) { return c->currentData().toString(); };
    p.ckFilialDoc = chkFilialDoc->isChecked();
    p.filialDoc = combo(cbFilialDoc);
    p.ckEcf = chkECF->isChecked();
    p.ecf = edECF->text();
    p.ckSerie = chkSerie->isChecked();
    p.serie = edSerie->text();
    p.ckNumero = chkNumero->isChecked();
    p.numero = edNumero->text();
    p.ckParcela = chkParcela->isChecked();
    p.parcela = QString::number(spParcela->value());
    p.ckCliente = chkCliente->isChecked();
    p.cliFilial = combo(cbCliFilial);
    p.cliCodigo = cdCliCodigo->text();
    p.ckPortador = chkPortador->isChecked();
    p.portador = combo(cbPortador);
    p.ckBanco = chkBanco->isChecked();
    p.banco = combo(cbBanco);
    p.ckAgencia = chkAgencia->isChecked();
    p.agencia = edAgencia->text();
    p.ckConta = chkConta->isChecked();
    p.conta = edConta->text();
    p.ckCarteira = chkCarteira->isChecked();
    p.carteira = combo(cbCarteira);
    p.ckEspecie = chkEspecie->isChecked();
    p.especie = combo(cbEspecie);
    p.aberto = ckAberto->isChecked();
    p.pago = ckPago->isChecked();
    p.inconsistente = ckInconsistente->isChecked();
    p.cancelado = ckCancelado->isChecked();
    p.protestado = ckProtestado->isChecked();
    // Must follow the order of NomesDatas: position 1 is "Vencimento" there and p.vencimento here.
    // A mismatch would not fail, it would search by the wrong date.
    TPeriodoPainel* pares[6] = {&p.venda, &p.vencimento, &p.pagamento, &p.solicitacao, &p.envio, &p.retorno};
    for (int i = 0; i < 6; ++i)
        *pares[i] = TPeriodoPainel{chkDatas[i]->isChecked(), dtDe[i]->date(), dtAte[i]->date()};
    p.retornoProblemas = ckRetornoProblemas->isChecked();
    p.retornoRejeicoes = ckRetornoRejeicoes->isChecked();
    p.nuncaEnviado = ckNuncaEnviado->isChecked();
    p.envioPendente = ckEnvioPendente->isChecked();
    return p;
}

QString TfrmManTitulo::MontaFiltro()
{
    // Each search gets a fresh filter and the previous one is destroyed. The object is kept as a
    // member because btCobreBemClick later passes its address to the CNAB dialog.
    m_filtro = std::make_unique<TCobreBemFiltro>();
    TParDatas foco = pdNenhum;
    // The :: is required, since inside the class this name finds the member function. The free
    // function fills the filter, returns the messages as text and names in foco the period that
    // needs the user's attention.
    const QString mensagens = ::MontaFiltro(Painel(), *m_filtro, foco);
    // The value doubles as an index into the date editors, so TParDatas has to number the periods
    // like NomesDatas; pdNenhum is no index and must be excluded first.
    if (foco != pdNenhum)
        dtDe[foco]->setFocus();
    return mensagens;
}

// ------------------------------------------------------------------ buttons and grid

void TfrmManTitulo::MontaBotoes()
{
    sbPesquisar = Botao("sbPesquisar", QStringLiteral("&Pesquisar"));
    sbCancelar = Botao("sbCancelar", QStringLiteral("&Cancelar"));
    sbValidar = Botao("sbValidar", QStringLiteral("&Validar"));
    sbGerar = Botao("sbGerar", QStringLiteral("&Gerar"), QStringLiteral("Gera o arquivo para o banco"));
    sbLer = Botao("sbLer", QStringLiteral("&Ler"), N("Lê um arquivo do banco"));
    sbRegerar = Botao("sbRegerar", QStringLiteral("&Regerar"));
    sbDesfaz = Botao("sbDesfaz", QStringLiteral("&Desfaz"));
    sbOk = Botao("sbOk", QStringLiteral("O&K"));
    btCobreBem = Botao("btCobreBem", QStringLiteral("CNAB"));
    auto* menu = new QMenu(btCobreBem);
    // The object name is the item without "Ler ", so "Ler Arquivo" is named "Arquivo".
    // btCobreBemClick compares these names in upper case, and renaming an item here breaks the
    // choice of mode there.
    for (const char* item : {"Remessa", "Boleto", "Ler Arquivo"}) {
        QAction* a = menu->addAction(QString::fromLatin1(item));
        a->setObjectName(QString::fromLatin1(item).replace(QStringLiteral("Ler "), QString()));
        connect(a, &QAction::triggered, this, [this, a] { btCobreBemClick(a->objectName()); });
    }
    btCobreBem->setMenu(menu);
    btCobreBem->setPopupMode(QToolButton::MenuButtonPopup);
    bt_Inverter = Botao("bt_Inverter", QStringLiteral("Inverter"), N("Inverte a seleção atual."));
    bt_Enviar = Botao("bt_Enviar", QStringLiteral("Enviar"), N("Marca para Enviar todos os títulos possíveis."));
    bt_NaoEnviar = Botao("bt_NaoEnviar", N("Não Enviar"), N("Marca para Não Enviar todos os títulos possíveis."));
    btnFinanceiro = Botao("btnFinanceiro", QStringLiteral("Financeiro"));
    sbProtestar = Botao("sbProtestar", QStringLiteral("Protestar"));
    // Being checkable, the button has already changed state when its click handler runs;
    // sbProtestarClick therefore reads the wanted state and puts it back if the change is refused.
    sbProtestar->setCheckable(true);
    ckAceite = new QCheckBox(QStringLiteral("Aceite"), this);
    auto* barra = new QWidget(this);
    auto* g = new QGridLayout(barra);
    int col = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{sbPesquisar, sbCancelar, sbValidar, sbGerar, sbLer, sbRegerar, sbDesfaz,
                                                      sbOk, btCobreBem, bt_Inverter, bt_Enviar, bt_NaoEnviar, btnFinanceiro,
                                                      sbProtestar, ckAceite})
        g->addWidget(w, 0, col++);
    static_cast<QGridLayout*>(layout())->addWidget(barra, 1, 0, 1, 2);
    connect(sbPesquisar, &QToolButton::clicked, this, [this] { sbPesquisarClick(); });
    connect(sbCancelar, &QToolButton::clicked, this, [this] { sbCancelarClick(); });
    connect(sbValidar, &QToolButton::clicked, this, [this] { sbValidarClick(); });
    connect(sbGerar, &QToolButton::clicked, this, [this] { sbGerarClick(); });
    connect(sbLer, &QToolButton::clicked, this, [this] { sbLerClick(); });
    connect(sbRegerar, &QToolButton::clicked, this, [this] { sbRegerarClick(); });
    connect(sbDesfaz, &QToolButton::clicked, this, [this] { sbDesfazClick(); });
    connect(sbOk, &QToolButton::clicked, this, [this] { sbOkClick(); });
    connect(btCobreBem, &QToolButton::clicked, this, [this] { btCobreBemClick(QStringLiteral("btCobreBem")); });
    connect(bt_Inverter, &QToolButton::clicked, this, [this] { MarcaTodos(0); });
    connect(bt_Enviar, &QToolButton::clicked, this, [this] { MarcaTodos(1); });
    connect(bt_NaoEnviar, &QToolButton::clicked, this, [this] { MarcaTodos(2); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    connect(sbProtestar, &QToolButton::clicked, this, [this] { sbProtestarClick(); });
    // Connected to clicked and not to toggled: AtualizaTitulo sets the box for each row it shows,
    // and that must not write to the title.
    connect(ckAceite, &QCheckBox::clicked, this, [this] { ckAceiteClick(); });
}

void TfrmManTitulo::MontaGrade()
{
    gdTitulos = new TZGrade(this);
    gdTitulos->setObjectName(QStringLiteral("gdTitulos"));
    gdTitulos->AllowInsert = false;
    gdTitulos->AllowDelete = false;
    // Parts are separated by tabs: field, width, heading. The loop below appends "F" as the fourth
    // part, while the two read-only detail grids use "T" in that place.
    const char* const colunas[] = {
        "CODFIL\t4\tFilial", "SEQUEN\t10\tCódigo", "NBANCO\t15\tBanco", "NUMAGE\t6\tAgência", "CTACRR\t10\tConta",
        "NUMECF\t4\tECF", "CODSER\t4\tSérie", "NUMNOT\t8\tNota", "NUMPAR\t4\tParcela", "SUBPAR\t4\tSub-Parcela",
        "DATEMI\t10\tEmissão", "PAGAME\t10\tPagamento", "DATVEN\t10\tVencimento", "VLRTIT\t12\tValor do Título",
        "NOSNUM\t20\tNosso Número", "FLGEST\t12\tSituação", "CODCCB\t12\tCarteira", "CODECB\t12\tEspécie",
        "CODMOR\t12\tTipo de~Juros", "DATMOR\t10\tJuros desde", "JURMOR\t10\tJuros", "CODDES\t12\tTipo de~Desconto",
        "DATDES\t10\tData de~Desconto", "JURDES\t10\tDesconto", "CODPRT\t12\tTipo de~Protesto",
        "PRZPRT\t6\tPrazo de~Protesto", "CODBAI\t12\tTipo de~Baixa", "PRZBAI\t6\tPrazo de~Baixa",
        "NOMCLI\t30\tNome do Cliente~Razão Social", "ULTNOM\t20\tSobrenome~Nome Fantasia", "VLRIOF\t12\tValor do IOF",
        "VLRORI\t12\tValor Original", "ACEITE\t6\tAceite", "DESERR\t30\tDescrição da~Inconsistência",
        "VALIDA\t30\tValidação", "OPEREC\t30\tOperação parcela"};
    QStringList linhas;
    for (const char* c : colunas)
        linhas << N(c) + QStringLiteral("\tF");
    gdTitulos->SetSelected(linhas);
    // The stored value is the item's position written as text, so the order of the captions is
    // part of the data: "2" in CODMOR shows "Taxa Mensal". New items belong at the end, and the
    // same lists in MontaPaginasTitulo have to change along with these.
    const auto lista = [this](const char* campo, const QStringList& itens) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        e.itens = itens;
        for (int i = 0; i < itens.size(); ++i)
            e.valores << QString::number(i);
        gdTitulos->DefineEditorColuna(QString::fromLatin1(campo), e);
    };
    lista("CODMOR", {N("Sem Instrução"), N("Valor / dia"), N("Taxa Mensal"), N("Isento")});
    lista("CODDES", {N("Sem Instruções"), N("Valor até a data informada"), N("Percentual até a data informada"),
                     N("Valor por antecipação dia corrido"), N("Valor por antecipação dia útil"),
                     N("Percentual sobre valor nominal dia corrido"), N("Percentual sobre valor nominal dia util"),
                     N("Cancelamento de desconto")});
    lista("CODPRT", {N("Sem Instruções"), N("Protestar (Dias Corridos)"), N("Protestar (Dias Úteis)"), N("Não Protestar")});
    lista("CODBAI", {N("Sem Instrução"), N("Baixar (Dias a Partir do Venc)"), N("Não Baixar / Não Devolver")});
    const auto dominio = [this](const char* campo, int numero) {
        // A temporary combo that is never shown. It serves to obtain the caption and code pairs of
        // the domain, which are then copied into the column's editor.
        QComboBox c;
        PreencheComboDominio(&c, numero);
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        for (int i = 0; i < c.count(); ++i) {
            e.itens << c.itemText(i);
            e.valores << c.itemData(i).toString();
        }
        gdTitulos->DefineEditorColuna(QString::fromLatin1(campo), e);
    };
    dominio("CODCCB", 64);
    dominio("CODECB", 66);
    TZEditorColuna situacao; // read-only: the state's caption
    situacao.tipo = TZEditorColuna::ecLista;
    situacao.itens = CaptionsSituacao;
    situacao.valores = ValoresSituacao;
    gdTitulos->DefineEditorColuna(QStringLiteral("FLGEST"), situacao);
    gdTitulos->DefineColunaMarca(QStringLiteral("ACEITE"));
    // The rules run from weak to strong. The ground of a read-only field comes first and is
    // replaced by red for state "T"; the text colour follows the state, and a message in VALIDA is
    // tested last, so an open title with a message is red instead of dark green.
    gdTitulos->OnCalcCellColors = [](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = g.DataSet();
        if (!q || !q->Active() || q->IsEmpty())
            return;
        // The index is asked first because a column name is not certain to be a field of the
        // current dataset.
        if (q->IndiceCampo(campo) >= 0 && q->FieldByName(campo).ReadOnly)
            a.fundo = QApplication::palette().color(QPalette::Button);
        const QString e = q->FieldByName(QStringLiteral("FLGEST")).AsString();
        if (e == QLatin1String("A"))
            a.texto = QColor(Qt::darkGreen);
        else if (e == QLatin1String("I"))
            a.texto = QColor(Qt::red);
        else if (e == QLatin1String("T"))
            a.fundo = QColor(Qt::red);
        else
            a.texto = QColor(Qt::black);
        if (!q->FieldByName(QStringLiteral("VALIDA")).AsString().isEmpty())
            a.texto = QColor(Qt::red);
    };
    gdTitulos->SetDataSet(m_dm->qrDin_Titulos);
    // Lets eventFilter see the grid receive the focus, which is what unlocks the detail editors.
    gdTitulos->installEventFilter(this);
    static_cast<QGridLayout*>(layout())->addWidget(gdTitulos, 2, 0);
    // m_movendo silences this while the data module walks through the rows; otherwise the details
    // would be reloaded for each row passed. Search and validation call AtualizaTitulo once when
    // they are done.
    m_dm->qrDin_Titulos->AfterScroll = [this](TZQuery&) {
        if (!m_movendo)
            AtualizaTitulo();
    };
}

void TfrmManTitulo::MontaDetalhes()
{
    pgDetalhes = new QTabWidget(this);
    auto* cliente = new QWidget(pgDetalhes);
    pgCliente = cliente;
    MontaPaginaCliente(cliente);
    gdInstrucoes = new TZGrade(pgDetalhes);
    gdInstrucoes->ReadOnly = true;
    gdInstrucoes->SetSelected({N("DATSOL\t16\tSolicitação\tT"), N("DATENV\t16\tEnvio\tT"), N("DESREM\t20\tRemessa\tT"),
                               N("DESCCB\t15\tCarteira\tT"), N("DESECB\t15\tEspécie\tT"), N("DESMOE\t10\tMoeda\tT"),
                               N("DESIN1\t20\tInstrução 1\tT"), N("DESIN2\t20\tInstrução 2\tT")});
    gdInstrucoes->SetDataSet(m_dm->Instrucoes);
    gdRetornos = new TZGrade(pgDetalhes);
    gdRetornos->ReadOnly = true;
    QStringList retornos;
    for (const char* c : {"DESRET\t20\tRetorno", "MOTOCO\t10\tMotivo do Retorno", "DATOCO\t10\tData do Retorno",
                          "VLRABT\t12\tValor do Abatimento", "ACRESC\t12\tAcréscimos", "VLRIOF\t12\tValor do IOF",
                          "VLRDES\t12\tValor do Desconto", "VLRO_C\t12\tValor Outros Créditos",
                          "VLRO_D\t12\tValor Outras Despesas", "VLRTAR\t12\tValor das Tarifas", "VLRTIT\t12\tValor do Título",
                          "VLRCRE\t12\tValor Creditado", "DATCRE\t10\tData do Crédito", "CODO_S\t4\tCódigo da Ocorrência",
                          "COMO_S\t30\tComplemento da Ocorrência", "DATO_S\t10\tData da Ocorrência",
                          "VLRO_S\t12\tValor Ocorrência", "FLGEST\t18\tSituação", "CODERR\t40\tErros detectados",
                          "DESREJ\t30\tMotivo da Rejeição"})
        retornos << N(c) + QStringLiteral("\tT");
    gdRetornos->SetSelected(retornos);
    // Here the stored values are given explicitly, because they are letters or numbers that do not
    // start at zero: "1" in CODERR belongs to the first text, so the position could not serve as
    // the value.
    const auto textos = [this](const char* campo, const QStringList& valores, const QStringList& itens) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        e.valores = valores;
        e.itens = itens;
        gdRetornos->DefineEditorColuna(QString::fromLatin1(campo), e);
    };
    textos("FLGEST", {QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("E")},
           {N("Processado"), N("Não Processado"), N("Processado com Erro")});
    textos("CODERR", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
           {N("Não encontrado título para conciliar. Filial e Código não existem."), N("Nosso número não encontrado."),
            N("Título Encontrado, mas com nosso número diferente."), N("Identificação do cliente não confere com a do banco."),
            N("Valores cadastrados e do banco estão diferentes."),
            N("Datas de vencimento cadastrados e do banco estão diferentes.")});
    // "P" is the one state shown in green; every other value, an empty one included, is red.
    gdRetornos->OnCalcCellColors = [](TZGrade& g, const QString&, TZAparenciaCelula& a) {
        TZQuery* q = g.DataSet();
        if (q && q->Active() && !q->IsEmpty())
            a.texto = q->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("P") ? QColor(Qt::darkGreen)
                                                                                               : QColor(Qt::red);
    };
    gdRetornos->SetDataSet(m_dm->Retornos);
    // Called before the addTab lines below, so the title's own pages come first and customer,
    // remittances and returns follow. AtualizaTitulo finds pages by caption, which leaves the
    // order free but makes the captions part of the logic.
    MontaPaginasTitulo();
    pgDetalhes->addTab(cliente, QStringLiteral("Cliente"));
    pgDetalhes->addTab(gdInstrucoes, QStringLiteral("Remessas"));
    pgDetalhes->addTab(gdRetornos, QStringLiteral("Retornos"));
    static_cast<QGridLayout*>(layout())->addWidget(pgDetalhes, 2, 1);
}

// The customer of the current title: name, surname or trade name, the billing address with
// CEP, city and UF, and the partner's key.
void TfrmManTitulo::MontaPaginaCliente(QWidget* cliente)
{
    auto* g = new QGridLayout(cliente);
    const auto rotulo = [&](const QString& texto, const char* nome) {
        auto* l = new QLabel(cliente);
        l->setObjectName(QString::fromLatin1(nome));
        // Read once, before anything is added: the first widget enlarges the grid, and asking
        // rowCount() again would put the value one row below its caption. An empty QGridLayout
        // already reports one row, so the entries start at row 1.
        const int linha = g->rowCount();
        g->addWidget(new QLabel(texto, cliente), linha, 0);
        g->addWidget(l, linha, 1);
        return l;
    };
    lbNome = rotulo(QStringLiteral("Nome / Razão Social"), "lbNome");
    lbSobrenome = rotulo(QStringLiteral("Sobrenome / Nome Fantasia"), "lbSobrenome");
    lbEndereco = rotulo(N("Endereço de cobrança"), "lbEndereco");
    lbCep = rotulo(QStringLiteral("CEP"), "lbCep");
    lbCidade = rotulo(QStringLiteral("Cidade"), "lbCidade");
    lbUf = rotulo(QStringLiteral("UF"), "lbUf");
    lbParceiro = rotulo(QStringLiteral("Filial / Código"), "lbParceiro");
}

void TfrmManTitulo::MostraCliente()
{
    TZQuery* q = m_dm->qrDin_Titulos;
    TZQuery* c = m_dm->Clientes;
    // Decides whether m_dm->Clientes may be read at all. If the title has no FILCOB, or that
    // dataset is closed or empty, campo returns empty strings without touching it, and CEP, city
    // and UF are shown blank.
    const bool semEndereco = q->FieldByName(QStringLiteral("FILCOB")).AsString().isEmpty() || !c->Active() || c->IsEmpty();
    const auto campo = [c, semEndereco](const char* nome) {
        return semEndereco ? QString() : c->FieldByName(QString::fromLatin1(nome)).AsString().trimmed();
    };
    if (semEndereco) {
        lbEndereco->setText(N("Não informado no cadastro"));
        lbEndereco->setStyleSheet(QStringLiteral("color: red"));
    } else {
        lbEndereco->setText(campo("ENDERE") + QStringLiteral(", ") + campo("NUMERO"));
        // The label is reused for each title, so the colour must be set back here or the red of a
        // title without address would stay.
        lbEndereco->setStyleSheet(QStringLiteral("color: black"));
    }
    // Without the address the customer is still the title's.
    lbNome->setText(q->FieldByName(QStringLiteral("NOMCLI")).AsString().trimmed());
    lbSobrenome->setText(q->FieldByName(QStringLiteral("ULTNOM")).AsString().trimmed());
    lbCep->setText(campo("CEP"));
    lbCidade->setText(campo("NOMCID"));
    lbUf->setText(campo("SIGEST"));
    lbParceiro->setText(q->FieldByName(QStringLiteral("FILCLI")).AsString() + QStringLiteral(" / ")
                        + q->FieldByName(QStringLiteral("CODCLI")).AsString().trimmed());
}

void TfrmManTitulo::MontaPaginasTitulo()
{
    TZQuery* q = m_dm->qrDin_Titulos;
    const auto pagina = [this](const QString& titulo) {
        auto* w = new QWidget(pgDetalhes);
        new QGridLayout(w);
        pgDetalhes->addTab(w, titulo);
        return w;
    };
    const auto poe = [](QWidget* p, const QString& rotulo, QWidget* editor) {
        auto* g = static_cast<QGridLayout*>(p->layout());
        const int l = g->rowCount();
        g->addWidget(new QLabel(rotulo, p), l, 0);
        g->addWidget(editor, l, 1);
    };
    // Two ways to get the pairs. Without a domain the values are the positions "0", "1" and so on;
    // with one, the combo is filled just to read its captions and codes, then emptied before the
    // lists go to the field link.
    const auto combo = [q](QWidget* p, const char* campo, const QStringList& itens, int dominio = -1) {
        auto* c = new QComboBox(p);
        QStringList textos = itens, valores;
        if (dominio >= 0) {
            PreencheComboDominio(c, dominio);
            textos.clear();
            for (int i = 0; i < c->count(); ++i) {
                textos << c->itemText(i);
                valores << c->itemData(i).toString();
            }
            c->clear();
        } else
            for (int i = 0; i < itens.size(); ++i)
                valores << QString::number(i);
        VinculaCampo(c, q, QString::fromLatin1(campo))->DefineValoresCombo(textos, valores);
        return c;
    };
    const auto edita = [q](QWidget* p, const char* campo) {
        auto* e = new QLineEdit(p);
        VinculaCampo(e, q, QString::fromLatin1(campo));
        return e;
    };
    const auto data = [q](QWidget* p, const char* campo) {
        auto* d = new QDateEdit(p);
        // Qt shows this text when the date stands at the editor's minimum, so that date appears as
        // a blank instead of as a real day.
        d->setSpecialValueText(QStringLiteral(" "));
        VinculaCampo(d, q, QString::fromLatin1(campo));
        return d;
    };
    QWidget* titulo = pagina(N("Título"));
    poe(titulo, N("Valor"), edita(titulo, "VLRTIT"));
    poe(titulo, N("Carteira"), cbCarteiraTit = combo(titulo, "CODCCB", {}, 64));
    poe(titulo, N("Espécie"), cbEspecieTit = combo(titulo, "CODECB", {}, 66));
    poe(titulo, N("Nosso Número"), edNosNum = edita(titulo, "NOSNUM"));
    auto* situacao = new QComboBox(titulo);
    VinculaCampo(situacao, q, QStringLiteral("FLGEST"))->DefineValoresCombo(CaptionsSituacao, ValoresSituacao);
    poe(titulo, N("Situação"), cbSituacao = situacao);
    poe(titulo, N("Emissão"), edita(titulo, "DATEMI"));
    poe(titulo, N("Pagamento"), edita(titulo, "PAGAME"));
    poe(titulo, N("Vencimento"), edita(titulo, "DATVEN"));
    QWidget* banco = pagina(QStringLiteral("Banco"));
    poe(banco, QStringLiteral("Banco"), edita(banco, "NBANCO"));
    poe(banco, N("Agência"), edita(banco, "NUMAGE"));
    poe(banco, QStringLiteral("Conta"), edita(banco, "CTACRR"));
    poe(banco, N("Agência Encarregada da Cobrança:"), edAgeCob = edita(banco, "AGECOB"));
    poe(banco, N("Dígito"), edDigCob = edita(banco, "DIGCOB"));
    QWidget* juros = pagina(QStringLiteral("Juros/Desc"));
    poe(juros, QStringLiteral("Juros de Mora"), cbCodMor = combo(juros, "CODMOR", {N("Sem Instrução"), N("Valor / dia"), N("Taxa Mensal"), N("Isento")}));
    poe(juros, N("A Partir de:"), dtDatMor = data(juros, "DATMOR"));
    poe(juros, N("Juros"), edJurMor = edita(juros, "JURMOR"));
    poe(juros, QStringLiteral("Descontos"),
        cbCodDes = combo(juros, "CODDES",
                         {N("Sem Instruções"), N("Valor até a data informada"), N("Percentual até a data informada"),
                          N("Valor por antecipação dia corrido"), N("Valor por antecipação dia útil"),
                          N("Percentual sobre valor nominal dia corrido"), N("Percentual sobre valor nominal dia util"),
                          N("Cancelamento de desconto")}));
    poe(juros, N("Até"), dtDatDes = data(juros, "DATDES"));
    poe(juros, N("Desconto"), edJurDes = edita(juros, "JURDES"));
    QWidget* protesto = pagina(QStringLiteral("Protesto/Baixa"));
    poe(protesto, N("Baixa/Devolução"),
        cbCodBai = combo(protesto, "CODBAI", {N("Sem Instrução"), N("Baixar (Dias a Partir do Venc)"), N("Não Baixar / Não Devolver")}));
    poe(protesto, N("Prazo"), edPrzBai = edita(protesto, "PRZBAI"));
    poe(protesto, QStringLiteral("Protesto"),
        cbCodPrt = combo(protesto, "CODPRT", {N("Sem Instruções"), N("Protestar (Dias Corridos)"), N("Protestar (Dias Úteis)"), N("Não Protestar")}));
    poe(protesto, N("Prazo"), edPrzPrt = edita(protesto, "PRZPRT"));
    poe(protesto, N("Valor Original"), edita(protesto, "VLRORI"));
    poe(protesto, QStringLiteral("IOF"), edita(protesto, "VLRIOF"));
    // Limits both terms to three characters, at most 999 days.
    for (QLineEdit* e : {edPrzBai, edPrzPrt})
        e->setMaxLength(3);
    // The editors start locked. This needs sbProtestar to exist already, and it stays so until the
    // title grid receives the focus.
    Habilita2(false);
}

// Switches the editors of the instructions to the bank together with Protestar. The button is set
// before MostraProtesto runs, because that method reads its state; for a title in state "T" the
// protest editors are then locked again.
void TfrmManTitulo::Habilita2(bool sim)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbCarteiraTit, cbEspecieTit, cbCodMor, dtDatMor, edJurMor, cbCodDes,
                                                      dtDatDes, edJurDes, cbCodPrt, edPrzPrt, cbCodBai, edPrzBai, edAgeCob,
                                                      edDigCob}) {
        w->setEnabled(sim);
        Pinta(w, sim);
    }
    sbProtestar->setEnabled(sim);
    if (sim && m_dm->qrDin_Titulos->Active() && !m_dm->qrDin_Titulos->IsEmpty())
        MostraProtesto(m_dm->qrDin_Titulos->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("T"));
}

void TfrmManTitulo::MostraProtesto(bool protestado)
{
    for (QWidget* w : std::initializer_list<QWidget*>{cbCodPrt, edPrzPrt}) {
        // A title already protested keeps its protest type and term locked. For the others the
        // editors follow the button, so showing a new row does not unlock them before
        // Habilita2(true) has run.
        w->setEnabled(!protestado && sbProtestar->isEnabled());
        QPalette p = w->palette();
        p.setColor(QPalette::Base, protestado ? QColor(0xAB, 0xAB, 0xAB) : QApplication::palette(w).color(QPalette::Base));
        w->setPalette(p);
    }
}

// ------------------------------------------------------------------ states

void TfrmManTitulo::EstadoListado(bool listado)
{
    // The two groups below are opposites: no new search while a list is open, no saving without
    // one. Gerar belongs to the search state, because saving returns there. Regerar and CNAB are
    // left alone and stay usable in both states.
    HabilitaFiltros(!listado);
    for (QWidget* w : std::initializer_list<QWidget*>{sbOk, sbDesfaz, sbProtestar, gdTitulos, sbCancelar, sbValidar,
                                                      bt_Inverter, bt_Enviar, bt_NaoEnviar, btnFinanceiro})
        w->setEnabled(listado);
    for (QWidget* w : std::initializer_list<QWidget*>{sbGerar, sbLer, sbPesquisar})
        w->setEnabled(!listado);
}

void TfrmManTitulo::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Once: a minimised MDI window hides its content and shows it again on restore, and the
    // list with its pending changes must survive that.
    if (e->spontaneous() || m_mostrada)
        return;
    m_mostrada = true;
    m_validado = m_gravado = false;
    EstadoListado(false);
    // A user tied to one branch searches only its documents.
    TZQuery q(m_dm->Conexao());
    // Reads the branch of the user of this session. No row and a blank FILATV mean the same: the
    // user is tied to no branch and the box remains free.
    q.SQL().Assign({QStringLiteral("SELECT FILATV FROM ZV_USU WHERE FILUSU = :FILUSU AND CODUSU = :CODUSU")});
    q.ParamByName(QStringLiteral("FILUSU")).SetValue(FilialUsuario);
    q.ParamByName(QStringLiteral("CODUSU")).SetValue(CodigoUsuario);
    q.Open();
    const QString filial = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("FILATV")).AsString().trimmed();
    // Ticked while the box is still enabled, then locked. Ticking a free box enables the combo
    // through LigaCriterios, which is why the combo is disabled explicitly at the end.
    chkFilialDoc->setChecked(!filial.isEmpty());
    if (!filial.isEmpty())
        cbFilialDoc->setCurrentIndex(cbFilialDoc->findData(filial));
    chkFilialDoc->setEnabled(filial.isEmpty());
    cbFilialDoc->setEnabled(false);
}

void TfrmManTitulo::AtualizaRodapes()
{
    // The texts are a snapshot taken after a search, so they describe the rows as they were
    // loaded.
    gdTitulos->DefineTextoRodape(QStringLiteral("VLRORI"), m_dm->RodapeOriginal());
    gdTitulos->DefineTextoRodape(QStringLiteral("VLRIOF"), m_dm->RodapeImposto());
    gdTitulos->DefineTextoRodape(QStringLiteral("VLRTIT"), Numero2(m_dm->SomaValorTitulos()));
}

// Brings everything outside the grid in line with the current row. Each lock is set in both
// directions, because the row shown before may have been locked: going from a paid title "P" to an
// open one "A" must unlock what the first had locked.
void TfrmManTitulo::AtualizaTitulo()
{
    TZQuery* q = m_dm->qrDin_Titulos;
    const QSignalBlocker b(ckAceite);
    if (!q->Active() || q->IsEmpty()) {
        ckAceite->setChecked(false);
        return;
    }
    const QString estado = q->FieldByName(QStringLiteral("FLGEST")).AsString();
    // Cancelled and paid titles can be viewed but not changed. The lock is applied to the dataset,
    // the grid, the editing pages and the acceptance box together, so that no way of editing is
    // left open.
    const bool bloqueia = estado == QLatin1String("C") || estado == QLatin1String("P");
    m_dm->BloqueiaEdicao(bloqueia);
    gdTitulos->ReadOnly = bloqueia;
    for (int i = 0; i < pgDetalhes->count(); ++i) {
        const QString aba = pgDetalhes->tabText(i);
        if (aba == N("Título") || aba == QLatin1String("Juros/Desc") || aba == QLatin1String("Protesto/Baixa"))
            pgDetalhes->widget(i)->setEnabled(!bloqueia);
    }
    // The collecting agency sits on the page "Banco", which stays open: its editors are locked.
    for (QLineEdit* e : {edAgeCob, edDigCob}) {
        e->setProperty("TravaSomenteLeitura", bloqueia);
        e->setReadOnly(bloqueia);
    }
    ckAceite->setEnabled(!bloqueia);
    // Setting the state from code emits no clicked signal, so sbProtestarClick does not run and
    // the title is not changed by being displayed.
    sbProtestar->setChecked(estado == QLatin1String("T"));
    MostraProtesto(estado == QLatin1String("T"));
    m_dm->AbreDetalhesTitulo();
    MostraCliente();
    ckAceite->setChecked(q->FieldByName(QStringLiteral("ACEITE")).AsString() == QLatin1String("T"));
}

// ------------------------------------------------------------------ search

void TfrmManTitulo::sbPesquisarClick()
{
    // A new search voids an earlier validation and save; Gerar then needs the whole sequence again
    // for the new list.
    m_validado = m_gravado = false;
    const QString mensagens = MontaFiltro();
    try {
        ProcessaTitulos();
    } catch (const Exception&) {
        // If this step fails the search ends here, before the open datasets are closed and before
        // any message about the criteria is shown.
        return;
    }
    m_dm->Fecha();
    if (!mensagens.isEmpty()) {
        // The first two characters of the collected text are dropped, so whoever builds the
        // messages has to begin them with a lead of exactly that length.
        MostraMensagem(mensagens.mid(2), QStringLiteral("Aviso"), 2);
        sbCancelarClick();
        return;
    }
    m_movendo = true;
    const int linhas = m_dm->Pesquisa(*m_filtro);
    m_movendo = false;
    // With no rows the window simply stays in the search state it was in, with the criteria still
    // open for correction.
    if (linhas == 0) {
        MostraMensagem(N("Nenhum registro foi encontrado!"), QStringLiteral("Aviso"), 2);
        // Nothing listed: every dataset closed, not only the instructions (the list is empty).
        m_dm->Fecha();
        return;
    }
    AtualizaRodapes();
    // The order counts: EstadoListado(true) enables Protestar among others, and Habilita2(false)
    // then locks it with the detail editors until the user enters the grid. AtualizaTitulo comes
    // last to apply the first row's own locks.
    EstadoListado(true);
    Habilita2(false);
    AtualizaTitulo();
}

void TfrmManTitulo::sbCancelarClick()
{
    // Goes back to the criteria without asking about pending changes; sbDesfazClick and closeEvent
    // ask before they come here. It leaves m_validado and m_gravado alone, which sbOkClick depends
    // on: a save ends with this call and must still count afterwards.
    EstadoListado(false);
    m_dm->Fecha();
}

// ------------------------------------------------------------------ validation and save

void TfrmManTitulo::sbValidarClick()
{
    // The criteria are disabled while a list is open, so the box still shows what the list was
    // searched with.
    if (!ckEnvioPendente->isChecked()) {
        MostraMensagem(N("Para efetuar a validação é necessário utilizar o filtro Envio Pendente."), QStringLiteral("Aviso"), 1);
        return;
    }
    GravaEdicaoPendente(this);
    TValidacaoTitulos r;
    m_movendo = true;
    try {
        // The callback lets the data module bring the customer page to the front without knowing
        // the window's tabs.
        r = m_dm->Valida([this] { pgDetalhes->setCurrentWidget(pgCliente); });
    } catch (const Exception& e) {
        // The flag is cleared on this path too; left set, later row changes would no longer
        // refresh the details.
        m_movendo = false;
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    m_movendo = false;
    AtualizaTitulo();
    if (r.Bloqueia()) {
        MostraMensagem(r.Mensagem(), N("Confirmação de validação"), 2);
        gdTitulos->setFocus();
        // Takes the user to the column that holds the messages on the rows.
        gdTitulos->VaiParaCampo(QStringLiteral("VALIDA"));
        return;
    }
    m_validado = true;
    MostraMensagem(N("Validação efetuada."), N("Confirmação de validação"), 2);
}

void TfrmManTitulo::sbOkClick()
{
    GravaEdicaoPendente(this);
    m_movendo = true;
    const bool ok = m_dm->GravaTitulos();
    m_movendo = false;
    // After a failed save the list stays open with its changes, and m_gravado is not set.
    if (!ok)
        return;
    m_gravado = true;
    sbCancelarClick();
}

// Abandons the changes and returns to the criteria. The question appears only when something is
// pending; any answer but yes leaves the list as it is.
void TfrmManTitulo::sbDesfazClick()
{
    GravaEdicaoPendente(this);
    m_dm->qrDin_Titulos->CheckBrowseMode();
    if (m_dm->AlteracoesPendentes()
        && MostraMensagem(N("Foram alterados dados nos Títulos! Deseja abandonar as alterações?"),
                          N("Abandono de alteração"), 3)
               != idYes)
        return;
    // Painting is held back while the rows and the state change, and must be switched on again at
    // the end or the window would stay frozen.
    setUpdatesEnabled(false);
    m_validado = m_gravado = false;
    m_dm->DesfazAlteracoes();
    Habilita2(false);
    sbCancelarClick();
    setUpdatesEnabled(true);
}

// The mode is passed on unchanged from the three buttons: 0 inverts the selection, 1 marks titles
// to be sent, 2 marks them not to be sent. Rows already sent to the bank are outside its effect,
// as the message tells the user first.
void TfrmManTitulo::MarcaTodos(int modo)
{
    MostraMensagem(N("Estas alterações só terão efeito nos títulos que ainda não foram enviados ao banco!"),
                   QStringLiteral("Aviso"), 2);
    GravaEdicaoPendente(this);
    m_movendo = true;
    m_dm->MarcaTodos(modo);
    m_movendo = false;
}

void TfrmManTitulo::sbProtestarClick()
{
    // This is the state after the click. Example: the button was up, the click makes baixo true,
    // and if Protesta(true) fails the button is set back to up. Doing that from code emits no
    // clicked signal, so the handler does not run again.
    const bool baixo = sbProtestar->isChecked();
    if (!m_dm->qrDin_Titulos->Active() || m_dm->qrDin_Titulos->IsEmpty() || !m_dm->Protesta(baixo)) {
        sbProtestar->setChecked(!baixo);
        return;
    }
    MostraProtesto(baixo);
}

void TfrmManTitulo::ckAceiteClick()
{
    TZQuery* q = m_dm->qrDin_Titulos;
    if (!q->Active() || q->IsEmpty())
        return;
    // The click has already flipped the box, so its old state is restored from the field.
    if (m_dm->Bloqueado()) { // the box keeps showing the row
        const QSignalBlocker b(ckAceite);
        ckAceite->setChecked(q->FieldByName(QStringLiteral("ACEITE")).AsString() == QLatin1String("T"));
        return;
    }
    m_dm->DefineAceite(ckAceite->isChecked());
}

void TfrmManTitulo::btnFinanceiroClick()
{
    TZQuery* q = m_dm->qrDin_Titulos;
    if (!q->Active() || q->IsEmpty())
        return;
    // The entries are looked up by the four key fields of the receivable stored with the title,
    // not by the title's own number.
    TfrmVisualisaLctosFinanceiros::MostraLancamentos(QStringLiteral("REC"), q->FieldByName(QStringLiteral("FILREC")).AsString(),
                                                     q->FieldByName(QStringLiteral("SEQREC")).AsString(),
                                                     q->FieldByName(QStringLiteral("PARREC")).AsString(),
                                                     q->FieldByName(QStringLiteral("SUBREC")).AsString());
}

// ------------------------------------------------------------------ customer criterion

// A code that names no partner is refused when it is left ("Cliente inválido!", the code
// cleared), also when the search dialog is closed without a choice: a code left as typed
// would search for a customer that does not exist and list nothing.
void TfrmManTitulo::cdCliCodigoExit()
{
    // The search opened by the button takes the focus away from the code, which would start a
    // second search from here.
    if (m_buscandoCliente)
        return;
    const QString codigo = cdCliCodigo->text().trimmed();
    // Leaving the field empty opens the partner search, just as its button does.
    if (codigo.isEmpty()) {
        BuscaCliente(QString(), QString());
        return;
    }
    // The key is compared as fixed-width text, so the code is padded with blanks on the left to
    // six characters: "123" becomes "   123".
    BuscaCliente(cbCliFilial->currentText().left(3), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
}

// Finds a partner by key, or through the search dialog when both parts are empty, and fills in the
// branch, the code and the name.
void TfrmManTitulo::BuscaCliente(const QString& filial, const QString& codigo)
{
    // Working copies, because LocalizaParceiro returns the chosen key through its arguments.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod)) {
        MostraMensagem(N("Cliente inválido!"), QStringLiteral("Aviso"), 2);
        cdCliCodigo->clear();
        return;
    }
    cbCliFilial->setCurrentIndex(cbCliFilial->findData(fil));
    // Shown without the padding, while the query below uses cod as it was returned, blanks
    // included.
    cdCliCodigo->setText(cod.trimmed());
    TZQuery q(m_dm->Conexao());
    q.SQL().Assign({QStringLiteral("SELECT NOMCLI FROM ZV_CLI WHERE FILCLI = :F AND CODCLI = :C")});
    q.ParamByName(QStringLiteral("F")).SetValue(fil);
    q.ParamByName(QStringLiteral("C")).SetValue(cod);
    q.Open();
    edCliNome->setText(q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("NOMCLI")).AsString());
}

// ------------------------------------------------------------------ other windows

static void MostraNoPrincipal(QWidget* janela, QWidget* origem)
{
    // Climbs through the parents to the nearest MDI area. If there is one, the window becomes a
    // subwindow of it; without one, for example when this window was opened on its own, it appears
    // as an independent window.
    QWidget* w = origem;
    while (w && !qobject_cast<QMdiArea*>(w))
        w = w->parentWidget();
    if (auto* area = qobject_cast<QMdiArea*>(w))
        area->addSubWindow(janela)->show();
    janela->show();
}

void TfrmManTitulo::sbGerarClick()
{
    // m_validado comes from sbValidarClick and m_gravado from sbOkClick, and one without the other
    // is not enough.
    if (!(m_validado && m_gravado)) {
        MostraMensagem(N("Favor Pesquisar, Validar e Gravar antes de Gerar arquivo de remessa."), QStringLiteral("Aviso"), 2);
        return;
    }
    MostraNoPrincipal(new TfrmRemTitulo(), this);
    // The window above is not modal, so this runs as soon as it is shown. One round of search,
    // validation and save therefore opens it once.
    m_validado = m_gravado = false;
}

void TfrmManTitulo::sbLerClick()
{
    TfrmCobBan janela(this);
    janela.exec();
}

void TfrmManTitulo::sbRegerarClick()
{
    // One dialog is shared by all instances of this window and reused between clicks. It belongs
    // to the top-level window and is destroyed with it; the QPointer then turns null and the next
    // click creates a new one.
    static QPointer<TfrmRegerarTitulo> janela;
    if (!janela)
        janela = new TfrmRegerarTitulo(window());
    janela->exec();
}

void TfrmManTitulo::btCobreBemClick(const QString& item)
{
    // Makes the current editor finish first, so that whatever hangs on leaving it has run before
    // the checks below.
    if (QWidget* f = focusWidget())
        f->clearFocus();
    if (!ComponenteCobrancaInstalado()) {
        MostraMensagem(N("Verifique se o CobreBemX foi instalado corretamente."), QStringLiteral("Aviso"), 2);
        return;
    }
    const QString nome = item.toUpper();
    // Any name other than the three menu items gives 3, which is how "btCobreBem", sent by the
    // button itself, is recognised.
    ModoCobreBem = nome == QLatin1String("REMESSA") ? 0 : nome == QLatin1String("BOLETO") ? 1 : nome == QLatin1String("ARQUIVO") ? 2 : 3;
    // Reading a return file, mode 2, does not depend on the list and skips the check. Modes 0, 1
    // and 3 need a validated and saved search.
    if (ModoCobreBem != 2 && !(m_validado && m_gravado)) {
        MostraMensagem(N("Favor pesquisar, validar e gravar antes de gerar arquivo de remessa ou boleto."), QStringLiteral("Aviso"), 1);
        return;
    }
    // The pointer owns the window even though it also has this one as parent; deleting it here
    // removes it from the parent's children, so it is not deleted twice.
    std::unique_ptr<QWidget> janela(FabricaJanela(QStringLiteral("frmCobreBem"))(this));
    if (auto* d = qobject_cast<QDialog*>(janela.get())) {
        // Hands over a bare address without ownership, and the receiver has to cast it back to
        // TCobreBemFiltro. It remains valid during exec(), since the modal dialog keeps the user
        // from starting a search that would replace m_filtro.
        d->setProperty("filtroCobreBem", QVariant::fromValue(static_cast<const void*>(m_filtro.get())));
        d->exec();
    }
    // Cleared however the dialog ended, after reading a file as well, so the next remittance
    // starts again with a search.
    m_validado = m_gravado = false;
}

// ------------------------------------------------------------------ keys and closing

// Entering the grid enables the detail editors.
bool TfrmManTitulo::eventFilter(QObject* o, QEvent* e)
{
    // Only watches: the event still goes on to the grid.
    if (o == gdTitulos && e->type() == QEvent::FocusIn && m_dm->qrDin_Titulos->Active())
        Habilita2(true);
    return QWidget::eventFilter(o, e);
}

// The shortcuts obey the state of their buttons, so F4 cannot search while a list is open and F12
// cannot save without one. A disabled button still uses up its key.
void TfrmManTitulo::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        if (sbOk->isEnabled())
            sbOkClick();
        return;
    case Qt::Key_F4:
        if (sbPesquisar->isEnabled())
            sbPesquisarClick();
        return;
    case Qt::Key_Escape:
        // Escape works in two steps: with a list open it abandons the list, and from the criteria
        // it closes the window by way of closeEvent.
        if (sbDesfaz->isEnabled())
            sbDesfazClick();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field like Tab, except inside a grid, where the key is left to
        // the normal handling.
        if (!qobject_cast<TZGrade*>(focusWidget())) {
            focusNextChild();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

void TfrmManTitulo::closeEvent(QCloseEvent* e)
{
    GravaEdicaoPendente(this);
    if (m_dm->qrDin_Titulos->Active())
        m_dm->qrDin_Titulos->CheckBrowseMode();
    if (m_dm->AlteracoesPendentes()) {
        const int r = MostraMensagem(N("Foram alterados dados nos Títulos! Deseja gravar as alterações antes de sair da tela? "),
                                     QStringLiteral("Aviso"), 4);
        // The save runs only after a yes. Cancel, or a save that fails, keeps the window open with
        // its changes; no goes on to close without saving.
        if (r == idCancel || (r == idYes && !m_dm->GravaTitulos())) {
            e->ignore();
            return;
        }
    }
    sbCancelarClick();
    m_dm->Fecha();
    QWidget::closeEvent(e);
}
