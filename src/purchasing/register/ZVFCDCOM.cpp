#include "ZVFCDCOM.h"

#include "RBPOPMEN.h"
#include "ZVCGrade.h"
#include "ZVFVisLctos.h"
#include "ZVCVinculo.h"
#include "ZVDCDCOM.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCOM.h"
#include "ZVFIMNFE.h"
#include "ZVFLCPAR.h"
#include "ZVFParcela.h"
#include "ZVRtf.h"
#include "ZVUAberturaCompra.h"
#include "ZVUCurrency.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFNGERDatas.h"
#include "ZVUFNGERPagamento.h"
#include "ZVUFNGERValidacao.h"
#include "ZVUFabricaParamCfgSistema.h"
#include "ZVUFormat.h"
#include "ZVUFuncoesForm.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVUParamCfgSistema.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUTelaControles.h"
#include "ZVURegrasItemCompra.h"
#include "ZVUValoresItemCompra.h"
#include "ZVUXMLNFe.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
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
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

QString ModoCompra;
bool CompraNova = false;
QString UFFilial;
bool ImprimeAoGravar = false;

static TRegistraJanela s_registro("frmRegCompras", [](QWidget* pai) -> QWidget* { return new TfrmRegCompras(pai); });

namespace {
std::function<int(TfrmRegCompras&)> g_grava;
TDescargaCombustivel g_descarga;

const QString CodigoFilialPropria = QStringLiteral("     0");
const char* const MsgAvisoEntrada =
    "Data de Entrada não está entre o intervalo de fechamento do financeiro. Verifique no Zelvar Config em Outros - Filiais!";

QString N(const char* nome) { return QString::fromLatin1(nome); }
QString Aviso() { return QStringLiteral("Aviso"); }

bool P35() { return TemPermissao(35); }

QToolButton* Botao(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setObjectName(N(nome));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setToolTip(dica);
    return b;
}

QLineEdit* Edicao(QWidget* pai, const char* nome, int tag = 0)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    if (tag)
        e->setProperty("Tag", tag);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome, int tag = 0)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(N(nome));
    if (tag)
        c->setProperty("Tag", tag);
    return c;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(N(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setMinimumDate(QDate(1899, 12, 30));
    d->setDate(d->minimumDate());
    PermiteDataEmBranco(d);
    return d;
}

TZGrade* Grade(QWidget* pai, const char* nome, int tag = 0)
{
    auto* g = new TZGrade(pai);
    g->setObjectName(N(nome));
    if (tag)
        g->SetTag(tag);
    return g;
}

// A lookup combo: Esc on it does nothing.
void MarcaLookup(QWidget* w) { w->setProperty("LookupCombo", true); }

// A page of labelled fields, four to a row.
QGridLayout* campos(QWidget* pai) { return new QGridLayout(pai); }
void poe(QGridLayout* g, const QString& rotulo, QWidget* w)
{
    const int n = g->count() / 2;
    g->addWidget(new QLabel(rotulo, g->parentWidget()), n / 4, (n % 4) * 2);
    g->addWidget(w, n / 4, (n % 4) * 2 + 1);
}

// Read-only state of one control, by its kind (as the read-only pass of a container does).
void DefineSomenteLeituraControle(QWidget* w, bool v)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(v);
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->setReadOnly(v);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setReadOnly(v);
    else if (auto* e = qobject_cast<QAbstractSpinBox*>(w))
        e->setReadOnly(v);
    else if (auto* e = qobject_cast<QAbstractItemView*>(w)) {
        e->setEditTriggers(v ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        e->setProperty("ReadOnly", v);
        if (auto* g = qobject_cast<TZGrade*>(w))
            g->ReadOnly = v;
    } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents, v);
        w->setFocusPolicy(v ? Qt::NoFocus : Qt::StrongFocus);
        w->setProperty("ReadOnly", v);
    }
}

// The bound text controls keep the read-only state the mode gave them: their bindings show
// the field again on every edit, move or focus change and would otherwise follow the field.
void TravaVinculados(QWidget* janela, bool(*somenteLeitura)(const QWidget*), bool trava)
{
    for (TZVinculoCampo* v : janela->findChildren<TZVinculoCampo*>()) {
        QWidget* w = v->Controle();
        if (!w || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            continue;
        w->setProperty("TravaSomenteLeitura", trava && somenteLeitura(w));
    }
}

enum class TCor { Editavel, SomenteLeitura, Obrigatorio };

void Pinta(QWidget* w, TCor cor)
{
    const QPalette::ColorRole papel = cor == TCor::Editavel ? QPalette::Base
                                      : cor == TCor::SomenteLeitura ? QPalette::Button
                                                                    : QPalette::ToolTipBase;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// The data controls the read-only pass handles, and among them those that take a colour.
bool ControleDeDados(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}
bool ControleColorido(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

QString Txt(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)).AsString(); }

void EmEdicao(TZQuery* q)
{
    if (q->Active() && q->State() == TZDataSetState::dsBrowse && !q->IsEmpty())
        q->Edit();
}

QString Alinha(const QString& texto, int largura) { return texto.trimmed().rightJustified(largura, QLatin1Char(' ')); }

// The unloading checks of a saved purchase while the unloading window is not built: the
// purchase must exist and not be cancelled, and it must hold fuel.
void DescargaPadrao(TdmRegCompras* dm, const QString& filfor, const QString& codfor, const QString& numnot,
                    const QString& subser, const QString& codser)
{
    TZQuery* q = dm->qr_Geral;
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT COM.CODFIL, COM.SEQUEN FROM ZV_COM COM"),
                     QStringLiteral(" WHERE COM.CODFIL = :CODFIL AND COM.FILFOR = :FILFOR AND COM.CODFOR = :CODFOR"),
                     QStringLiteral("   AND COM.CODSER = :CODSER AND COM.NUMNOT = :NUMNOT AND COM.FLGEST <> 'D'"),
                     QStringLiteral("   AND (COM.SUBSER = :SUBSER OR COALESCE(TRIM(COM.SUBSER), '') = '')")});
    q->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    q->ParamByName(N("FILFOR")).SetAsString(filfor);
    q->ParamByName(N("CODFOR")).SetAsString(codfor);
    q->ParamByName(N("CODSER")).SetAsString(codser);
    q->ParamByName(N("NUMNOT")).SetAsString(numnot);
    q->ParamByName(N("SUBSER")).SetAsString(subser);
    q->Open();
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(QStringLiteral("Documento de Compra Inexistente ou Cancelado"), Aviso(), 1);
        return;
    }
    const QString codfil = Txt(q, "CODFIL"), sequen = Txt(q, "SEQUEN");
    q->Close();
    TZQuery* com = dm->qr_com;
    com->Close();
    com->ParamByName(N("CODFIL")).SetAsString(codfil);
    com->ParamByName(N("SEQUEN")).SetAsString(sequen);
    com->Open();
    const bool vazio = com->IsEmpty();
    com->Close();
    if (vazio)
        MostraMensagem(QStringLiteral("Não existem combustíveis para essa compra"), Aviso(), 1);
}
} // namespace

void DefineGravacaoCompra(std::function<int(TfrmRegCompras&)> grava) { g_grava = std::move(grava); }
void DefineDescargaCombustivel(TDescargaCombustivel descarga) { g_descarga = std::move(descarga); }

TfrmRegCompras::TfrmRegCompras(QWidget* pai, TdmRegCompras* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmRegCompras())
{
    setObjectName(QStringLiteral("frmRegCompras"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Registro de Compras"));
    MontaTela();
    qApp->installEventFilter(this);
    FormCreate();
}

TfrmRegCompras::~TfrmRegCompras()
{
    // The grid's children go after this destructor: leaving the grid then is no user's act.
    QObject::disconnect(m_conexaoFoco);
    QObject::disconnect(m_conexaoFocoServicos);
    QObject::disconnect(m_conexaoFocoReferencias);
    qApp->removeEventFilter(this);
    if (!m_fechado)
        FormClose();
    delete ReferenciasInformadas;
    delete m_regrasCampo;
    delete m_regras;
    if (m_dm) {
        m_dm->MostraVinculoFatura = nullptr;
        m_dm->ObtemMostraRepasse = nullptr;
    }
}

void TfrmRegCompras::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    MontaBarraFerramentas(raiz);
    MontaChaves(raiz);
    MontaPaginas(raiz);
    auto* principal = new QVBoxLayout(pgPrincipal);
    MontaCabecalho(principal);
    MontaFichario(principal);
    MontaAbaTotais();
    MontaAbaFiscais();
    MontaAbaOutros();
    MontaAbaParcelamentos();
    MontaAbaRateios();
    MontaAbasTexto();
    MontaAbasItens();
    MontaPainelAjuda(raiz);

    // Initial state as designed.
    for (QWidget* w : std::initializer_list<QWidget*>{btnFinanceiro, btDesfaz, btPedido, btDesativa, btOk, pnlHeader, Fichario,
                                                      btIncluiParcela, btExcluiParcela, btSugereParcela, btIncluiItem,
                                                      btExcluiItem, btIncluiServico, btExcluiServico, btCalcula, btReplica,
                                                      btReplicaServico, btVisualizarLotes})
        w->setEnabled(false);

    LigaComandosTela();
}

// Toolbar.
void TfrmRegCompras::MontaBarraFerramentas(QVBoxLayout* raiz)
{
    auto* barra = new QHBoxLayout;
    btnFinanceiro = Botao(this, QStringLiteral("Financeiro"), "btnFinanceiro");
    btImportar = Botao(this, QStringLiteral("&Importar"), "btImportar", QStringLiteral("Importar NF-e / Integração de Compras"));
    pm_Importar = new QMenu(this);
    pm_Importar->addAction(QStringLiteral("Importar NF-e"));
    pm_Importar->addAction(QStringLiteral("Importar Integração de Compras"));
    btImportar->setMenu(pm_Importar);
    btImportar->setPopupMode(QToolButton::MenuButtonPopup);
    btBusca = Botao(this, QStringLiteral("&Busca"), "btBusca", QStringLiteral("Buscar por ordem alfabética. Via teclado use F4"));
    btDesfaz = Botao(this, QStringLiteral("&Desfaz"), "btDesfaz", QStringLiteral("Cancelar edição do registro. Via teclado use Esc"));
    btPedido = Botao(this, QStringLiteral("&Pedido"), "btPedido", QStringLiteral("Pesquisar pedido"));
    btDesativa = Botao(this, QStringLiteral("&Cancela"), "btDesativa", QStringLiteral("Cancelar a compra. Via teclado use F6"));
    btOk = Botao(this, QStringLiteral("O&K"), "btOk", QStringLiteral("Gravar o registro. Via teclado use F12"));
    PopupMenuPrincipal = new QMenu(this);
    PopupMenuPrincipal->setObjectName(QStringLiteral("PopupMenuPrincipal"));
    MenuItemSalva = PopupMenuPrincipal->addAction(QStringLiteral("Salva"));
    MenuItemSalva->setObjectName(QStringLiteral("MenuItemSalva"));
    MenuItemSalva->setCheckable(true);
    pmRelatorios = new TRBPopupMenu(this);
    pmRelatorios->setObjectName(QStringLiteral("pmRelatorios"));
    pmRelatorios->setTitle(QStringLiteral("Salva e Imprime"));
    pmRelatorios->RBIniVar = QStringLiteral("Compras");
    MenuItemSalvaImprime = PopupMenuPrincipal->addMenu(pmRelatorios);
    MenuItemSalvaImprime->setObjectName(QStringLiteral("MenuItemSalvaImprime"));
    MenuItemSalvaImprime->setCheckable(true);
    MenuPadrao = pmRelatorios->addAction(QStringLiteral("Padrão"));
    MenuPadrao->setObjectName(QStringLiteral("MenuPadrao"));
    MenuFilial = pmRelatorios->addMenu(new QMenu(pmRelatorios));
    MenuFilial->setObjectName(QStringLiteral("MenuFilial"));
    MenuFilial->setText(QStringLiteral("Filial"));
    btOk->setMenu(PopupMenuPrincipal);
    btOk->setPopupMode(QToolButton::MenuButtonPopup);
    for (QToolButton* b : {btnFinanceiro, btImportar, btBusca, btDesfaz, btPedido, btDesativa, btOk})
        barra->addWidget(b);
    barra->addStretch();
    raiz->addLayout(barra);
}

// Keys.
void TfrmRegCompras::MontaChaves(QVBoxLayout* raiz)
{
    pnlBotoes = new QWidget(this);
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* chaves = new QHBoxLayout(pnlBotoes);
    EditFilial = Combo(pnlBotoes, "EditFilial");
    DBCODFOR = Edicao(pnlBotoes, "DBCODFOR");
    DBCODFOR->setMaxLength(6);
    MarcaLookup(DBCODFOR);
    btDBCODFOR = Botao(pnlBotoes, QStringLiteral("..."), "btDBCODFOR");
    btDBCODFOR->setFocusPolicy(Qt::NoFocus);
    edNroSerie = Edicao(pnlBotoes, "edNroSerie");
    edNroSerie->setMaxLength(2);
    edNroSerie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,2}")), edNroSerie));
    edSubserie = Edicao(pnlBotoes, "edSubserie");
    edSubserie->setMaxLength(3);
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edSubserie));
    edNroNota = Edicao(pnlBotoes, "edNroNota");
    edNroNota->setMaxLength(9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edNroNota));
    ck_ConfereItens = new QCheckBox(QStringLiteral("Conferir itens da NF-e antes de incluir na compra"), pnlBotoes);
    ck_ConfereItens->setObjectName(QStringLiteral("ck_ConfereItens"));
    lbVinculoFatura = new QLabel(QStringLiteral("Registro vinculado a fatura: "), pnlBotoes);
    lbFATNUMNOT = new QLabel(pnlBotoes);
    lbFATNUMNOT->setObjectName(QStringLiteral("lbFATNUMNOT"));
    chaves->addWidget(new QLabel(QStringLiteral("Fornecedor:"), pnlBotoes));
    chaves->addWidget(EditFilial);
    chaves->addWidget(DBCODFOR);
    chaves->addWidget(btDBCODFOR);
    chaves->addWidget(new QLabel(QStringLiteral("Série:"), pnlBotoes));
    chaves->addWidget(edNroSerie);
    chaves->addWidget(new QLabel(QStringLiteral("Subsérie:"), pnlBotoes));
    chaves->addWidget(edSubserie);
    chaves->addWidget(new QLabel(QStringLiteral("Nº Nota:"), pnlBotoes));
    chaves->addWidget(edNroNota);
    chaves->addWidget(ck_ConfereItens);
    chaves->addWidget(lbVinculoFatura);
    chaves->addWidget(lbFATNUMNOT);
    raiz->addWidget(pnlBotoes);
}

// The main page and the NF-e import page.
void TfrmRegCompras::MontaPaginas(QVBoxLayout* raiz)
{
    nb_Principal = new QStackedWidget(this);
    nb_Principal->setObjectName(QStringLiteral("nb_Principal"));
    pgPrincipal = new QWidget(nb_Principal);
    pgPrincipal->setObjectName(QStringLiteral("Principal"));
    pgImportacaoNFE = new QWidget(nb_Principal);
    pgImportacaoNFE->setObjectName(QStringLiteral("ImportacaoNFE"));
    nb_Principal->addWidget(pgPrincipal);
    nb_Principal->addWidget(pgImportacaoNFE);
    frmImportacaoNFE = new TfrmImpNFE(pgImportacaoNFE);
    frmImportacaoNFE->setObjectName(QStringLiteral("frmImportacaoNFE"));
    (new QVBoxLayout(pgImportacaoNFE))->addWidget(frmImportacaoNFE);
    raiz->addWidget(nb_Principal, 1);
}

// Header.
void TfrmRegCompras::MontaCabecalho(QVBoxLayout* principal)
{
    pnlHeader = new QWidget(pgPrincipal);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* cab = new QGridLayout(pnlHeader);
    edRazaoSocial = Edicao(pnlHeader, "edRazaoSocial", 1);
    edRazaoSocial->setReadOnly(true);
    edNomeFantasia = Edicao(pnlHeader, "edNomeFantasia", 1);
    edNomeFantasia->setReadOnly(true);
    lbRegimeSimples = new QLabel(QStringLiteral("Regime Simples"), pnlHeader);
    lbRegimeSimples->setObjectName(QStringLiteral("lbRegimeSimples"));
    lbRegimeSimples->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    lbRegimeSimples->setVisible(false);
    luEnd = Combo(pnlHeader, "luEnd");
    MarcaLookup(luEnd);
    FlagCom = new QLabel(pnlHeader);
    FlagCom->setObjectName(QStringLiteral("FlagCom"));
    imCabecalho = new QLabel(pnlHeader);
    imCabecalho->setObjectName(QStringLiteral("imCabecalho"));
    ckSemCompromisso = new QGroupBox(pnlHeader);
    ckSemCompromisso->setObjectName(QStringLiteral("ckSemCompromisso"));
    rbNotaFiscal = new QRadioButton(QStringLiteral("Nota Fiscal"), ckSemCompromisso);
    rbNFFatura = new QRadioButton(QStringLiteral("N.F. Fatura"), ckSemCompromisso);
    rbNFFatura->setChecked(true);
    auto* semCompromisso = new QHBoxLayout(ckSemCompromisso);
    semCompromisso->addWidget(rbNotaFiscal);
    semCompromisso->addWidget(rbNFFatura);
    cbAtuCus = new QCheckBox(QStringLiteral("Atualiza Custos"), pnlHeader);
    cbAtuCus->setObjectName(QStringLiteral("cbAtuCus"));
    ck_TipoRateio = new QGroupBox(pnlHeader);
    ck_TipoRateio->setObjectName(QStringLiteral("ck_TipoRateio"));
    rbRateioPeso = new QRadioButton(QStringLiteral("Rateio Frete p/ Peso"), ck_TipoRateio);
    rbRateioValor = new QRadioButton(QStringLiteral("Rateio Frete p/ Valor"), ck_TipoRateio);
    rbRateioValor->setChecked(true);
    auto* tipoRateio = new QHBoxLayout(ck_TipoRateio);
    tipoRateio->addWidget(rbRateioPeso);
    tipoRateio->addWidget(rbRateioValor);
    cab->addWidget(new QLabel(QStringLiteral("Razão Social:"), pnlHeader), 0, 0);
    cab->addWidget(edRazaoSocial, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Nome Fantasia:"), pnlHeader), 0, 2);
    cab->addWidget(edNomeFantasia, 0, 3);
    cab->addWidget(lbRegimeSimples, 0, 4);
    cab->addWidget(imCabecalho, 0, 5);
    cab->addWidget(new QLabel(QStringLiteral("Endereço"), pnlHeader), 1, 0);
    cab->addWidget(luEnd, 1, 1);
    cab->addWidget(FlagCom, 1, 2);
    cab->addWidget(ckSemCompromisso, 1, 3);
    cab->addWidget(cbAtuCus, 1, 4);
    cab->addWidget(ck_TipoRateio, 1, 5);
    principal->addWidget(pnlHeader);
}

// Tabs.
void TfrmRegCompras::MontaFichario(QVBoxLayout* principal)
{
    Fichario = new QTabWidget(pgPrincipal);
    Fichario->setObjectName(QStringLiteral("Fichario"));
    FichaGeral = new QWidget(Fichario);
    FichaGeral->setObjectName(QStringLiteral("FichaGeral"));
    FichaProdutos = new QWidget(Fichario);
    FichaProdutos->setObjectName(QStringLiteral("FichaProdutos"));
    FichaServicos = new QWidget(Fichario);
    FichaServicos->setObjectName(QStringLiteral("FichaServicos"));
    Fichario->addTab(FichaGeral, QStringLiteral("&1 - Geral"));
    Fichario->addTab(FichaProdutos, QStringLiteral("&2 - Produtos"));
    Fichario->addTab(FichaServicos, QStringLiteral("&3 - Serviços"));
    principal->addWidget(Fichario, 1);
    auto* geral = new QVBoxLayout(FichaGeral);
    pcdados = new QTabWidget(FichaGeral);
    pcdados->setObjectName(QStringLiteral("pcdados"));
    pcNegocios = new QTabWidget(FichaGeral);
    pcNegocios->setObjectName(QStringLiteral("pcNegocios"));
    geral->addWidget(pcdados);
    geral->addWidget(pcNegocios);
    auto pagina = [](QTabWidget* tabs, const QString& titulo, const char* nome) {
        auto* w = new QWidget(tabs);
        w->setObjectName(N(nome));
        tabs->addTab(w, titulo);
        return w;
    };
    tsTotais = pagina(pcdados, QStringLiteral("&4 - Totais da Compra"), "tsTotais");
    tsFiscais = pagina(pcdados, QStringLiteral("&5 - Fiscais"), "tsFiscais");
    tsOutros = pagina(pcdados, QStringLiteral("&6 - Outros"), "tsOutros");
    tsParcelamentos = pagina(pcNegocios, QStringLiteral("&7 - Parcelamentos"), "tsParcelamentos");
    tsRateios = pagina(pcNegocios, QStringLiteral("&8 - Rateios"), "tsRateios");
    tsObservacoes = pagina(pcNegocios, QStringLiteral("&9 - Observações"), "tsObservacoes");
    tsInconsistencias = pagina(pcNegocios, QStringLiteral("&Inconsistências"), "tsInconsistencias");
    tsReferencias = pagina(pcNegocios, QStringLiteral("Notas de &Referência"), "tsReferencias");
}

// "&4 - Totais da Compra".
void TfrmRegCompras::MontaAbaTotais()
{
    auto* tot = campos(tsTotais);
    edQtdTot = Edicao(tsTotais, "edQtdTot", 1);
    edValorTotal = Edicao(tsTotais, "edValorTotal", 1);
    edOutrasTaxas = Edicao(tsTotais, "edOutrasTaxas", 1);
    edDescAcres = Edicao(tsTotais, "edDescAcres");
    edBonif = Edicao(tsTotais, "edBonif");
    edValorLiq = Edicao(tsTotais, "edValorLiq");
    dbTOT_VLRDES = Edicao(tsTotais, "dbTOT_VLRDES", 1);
    dbVLRNOT = Edicao(tsTotais, "dbVLRNOT", 1);
    ed_cofins = Edicao(tsTotais, "ed_cofins", 1);
    ed_pis = Edicao(tsTotais, "ed_pis", 1);
    DBVLRSRV = Edicao(tsTotais, "DBVLRSRV", 1);
    edSUBSTT = Edicao(tsTotais, "edSUBSTT", 1);
    edBASSUB = Edicao(tsTotais, "edBASSUB", 1);
    DB_FCP_ST = Edicao(tsTotais, "DB_FCP_ST", 1);
    DBIPITOT = Edicao(tsTotais, "DBIPITOT");
    EDVLRFRE = Edicao(tsTotais, "EDVLRFRE");
    DBPERFRE = Edicao(tsTotais, "DBPERFRE");
    DBICMFRE = Edicao(tsTotais, "DBICMFRE");
    DBDATCMP = Data(tsTotais, "DBDATCMP");
    DBDATOPE = Data(tsTotais, "DBDATOPE");
    DBComboCODMOE = Combo(tsTotais, "DBComboCODMOE");
    poe(tot, QStringLiteral("Quantidade"), edQtdTot);
    poe(tot, QStringLiteral("Valor da Compra"), edValorTotal);
    poe(tot, QStringLiteral("Taxas"), edOutrasTaxas);
    poe(tot, QStringLiteral("Desc/Acréscimo"), edDescAcres);
    poe(tot, QStringLiteral("Bonificação"), edBonif);
    poe(tot, QStringLiteral("Valor Líquido"), edValorLiq);
    poe(tot, QStringLiteral("Desc/Acrés Itens"), dbTOT_VLRDES);
    poe(tot, QStringLiteral("Valor da Nota"), dbVLRNOT);
    poe(tot, QStringLiteral("COFINS"), ed_cofins);
    poe(tot, QStringLiteral("PIS"), ed_pis);
    poe(tot, QStringLiteral("Valor dos Serviços"), DBVLRSRV);
    poe(tot, QStringLiteral("Subst. Tributária"), edSUBSTT);
    poe(tot, QStringLiteral("BC ICMS Subst."), edBASSUB);
    poe(tot, QStringLiteral("FCP Retida por ST"), DB_FCP_ST);
    poe(tot, QStringLiteral("Valor Total do IPI"), DBIPITOT);
    poe(tot, QStringLiteral("Valor do Frete"), EDVLRFRE);
    poe(tot, QStringLiteral("% ICMS do Frete"), DBPERFRE);
    poe(tot, QStringLiteral("ICMS do Frete"), DBICMFRE);
    poe(tot, QStringLiteral("Compra"), DBDATCMP);
    poe(tot, QStringLiteral("Entrada"), DBDATOPE);
    poe(tot, QStringLiteral("Moeda"), DBComboCODMOE);
}

// "&5 - Fiscais".
void TfrmRegCompras::MontaAbaFiscais()
{
    auto* fis = campos(tsFiscais);
    DBComboUFNOTA = Combo(tsFiscais, "DBComboUFNOTA", 1);
    DBNATURE = Combo(tsFiscais, "DBNATURE");
    MarcaLookup(DBNATURE);
    edEspecie = Edicao(tsFiscais, "edEspecie", 1);
    edNumVol = Edicao(tsFiscais, "edNumVol");
    DBBASRET = Edicao(tsFiscais, "DBBASRET", 1);
    DBVLRRET = Edicao(tsFiscais, "DBVLRRET");
    DBCHAVEA = Edicao(tsFiscais, "DBCHAVEA", 1);
    DBFINNFE = Combo(tsFiscais, "DBFINNFE", 1);
    DBTIPFRE = Combo(tsFiscais, "DBTIPFRE", 1);
    db_NATBCC = Combo(tsFiscais, "db_NATBCC");
    poe(fis, QStringLiteral("UF"), DBComboUFNOTA);
    poe(fis, QStringLiteral("CFOP"), DBNATURE);
    poe(fis, QStringLiteral("Espécie"), edEspecie);
    poe(fis, QStringLiteral("Volumes"), edNumVol);
    poe(fis, QStringLiteral("Base de Cálculo"), DBBASRET);
    poe(fis, QStringLiteral("Valor Retido"), DBVLRRET);
    poe(fis, QStringLiteral("Chave"), DBCHAVEA);
    poe(fis, QStringLiteral("Finalidade"), DBFINNFE);
    poe(fis, QStringLiteral("Frete"), DBTIPFRE);
    poe(fis, QStringLiteral("Natureza da base de crédito"), db_NATBCC);
}

// "&6 - Outros": other expenses, payment, sector, cost centre.
void TfrmRegCompras::MontaAbaOutros()
{
    auto* out = campos(tsOutros);
    dbOUTDES = Edicao(tsOutros, "dbOUTDES", 1);
    dbDESPAR = Edicao(tsOutros, "dbDESPAR", 1);
    btAvisoDESPAR = Botao(tsOutros, QStringLiteral("?"), "btAvisoDESPAR");
    btAvisoOUTDES = Botao(tsOutros, QStringLiteral("?"), "btAvisoOUTDES");
    DBComboINTPMU = Combo(tsOutros, "DBComboINTPMU", 1);
    DBVLTXMU = Edicao(tsOutros, "DBVLTXMU", 1);
    DBVLTXJU = Edicao(tsOutros, "DBVLTXJU", 1);
    DBComboINCOJU = Combo(tsOutros, "DBComboINCOJU", 1);
    DBComboINTPJU = Combo(tsOutros, "DBComboINTPJU", 1);
    DBComboMOEJUR = Combo(tsOutros, "DBComboMOEJUR", 1);
    DBComboCODSET = Combo(tsOutros, "DBComboCODSET", 1);
    DBComboCODCUS = Combo(tsOutros, "DBComboCODCUS", 1);
    bdLkCmbDESDOP = Combo(tsOutros, "bdLkCmbDESDOP");
    MarcaLookup(bdLkCmbDESDOP);
    poe(out, QStringLiteral("Outras despesas inclusas na parcela"), dbDESPAR);
    poe(out, QString(), btAvisoDESPAR);
    poe(out, QStringLiteral("Outras despesas de pagamento avulso"), dbOUTDES);
    poe(out, QString(), btAvisoOUTDES);
    poe(out, QStringLiteral("Multa"), DBComboINTPMU);
    poe(out, QString(), DBVLTXMU);
    poe(out, QStringLiteral("Juros"), DBComboINTPJU);
    poe(out, QString(), DBVLTXJU);
    poe(out, QStringLiteral("Correção"), DBComboINCOJU);
    poe(out, QStringLiteral("Moeda dos juros"), DBComboMOEJUR);
    poe(out, QStringLiteral("Setor"), DBComboCODSET);
    poe(out, QStringLiteral("Centro de Custo"), DBComboCODCUS);
    poe(out, QStringLiteral("Documento"), bdLkCmbDESDOP);
}

// "&7 - Parcelamentos".
void TfrmRegCompras::MontaAbaParcelamentos()
{
    auto* par = new QVBoxLayout(tsParcelamentos);
    auto* barraPar = new QHBoxLayout;
    btIncluiParcela = Botao(tsParcelamentos, QStringLiteral("Inclui"), "btIncluiParcela");
    btExcluiParcela = Botao(tsParcelamentos, QStringLiteral("Exclui"), "btExcluiParcela");
    btSugereParcela = Botao(tsParcelamentos, QStringLiteral("Sugere"), "btSugereParcela");
    bt_Retencao = Botao(tsParcelamentos, QStringLiteral("Retenção"), "bt_Retencao");
    bt_Retencao->setToolTip(QStringLiteral("Utilize esse botão para que o sistema calcule o valor da retenção de ICMS na "
                                           "FONTE por substituição tributária"));
    for (QToolButton* b : {btIncluiParcela, btExcluiParcela, btSugereParcela, bt_Retencao})
        barraPar->addWidget(b);
    barraPar->addStretch();
    par->addLayout(barraPar);
    GridParcelas = Grade(tsParcelamentos, "GridParcelas");
    par->addWidget(GridParcelas);
}

// "&8 - Rateios": cost centres, business units and accounting accounts side by side, each
// grid the whole height of the page (stacked, the three grids and their buttons do not
// fit the page's height and the lower two were left without room for a row).
void TfrmRegCompras::MontaAbaRateios()
{
    auto* rat = new QHBoxLayout(tsRateios);
    auto* gbCustos = new QGroupBox(QStringLiteral("Centros de Custo"), tsRateios);
    gbCustos->setObjectName(QStringLiteral("gbCustos"));
    auto* cus = new QVBoxLayout(gbCustos);
    GridCentroDeCusto = Grade(gbCustos, "GridCentroDeCusto", 1);
    auto* custos = new QHBoxLayout;
    btInsereCentroDeCusto = Botao(gbCustos, QStringLiteral("Inclui"), "btInsereCentroDeCusto");
    btApagaCentroDeCusto = Botao(gbCustos, QStringLiteral("Exclui"), "btApagaCentroDeCusto");
    custos->addWidget(btInsereCentroDeCusto);
    custos->addWidget(btApagaCentroDeCusto);
    custos->addStretch();
    cus->addLayout(custos);
    cus->addWidget(GridCentroDeCusto);
    rat->addWidget(gbCustos, 1);
    gbUnidades = new QGroupBox(QStringLiteral("Unidades de Negócio"), tsRateios);
    gbUnidades->setObjectName(QStringLiteral("gbUnidades"));
    auto* un = new QHBoxLayout(gbUnidades);
    GridCentroDeResultados = Grade(gbUnidades, "GridCentroDeResultados", 1);
    tbUnidades = new QWidget(gbUnidades);
    auto* tbl = new QVBoxLayout(tbUnidades);
    tbl->setContentsMargins(0, 0, 0, 0);
    btAdiciona = Botao(tbUnidades, QStringLiteral("Inclui"), "btAdiciona");
    btApaga = Botao(tbUnidades, QStringLiteral("Exclui"), "btApaga");
    cbCTR = Combo(tbUnidades, "cbCTR", 1);
    tbl->addWidget(btAdiciona);
    tbl->addWidget(btApaga);
    tbl->addWidget(cbCTR);
    tbl->addStretch();
    // The toolbar keeps its own width; the grid takes the rest of the group.
    tbUnidades->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    un->addWidget(GridCentroDeResultados, 1);
    un->addWidget(tbUnidades);
    rat->addWidget(gbUnidades, 1);
    gbContas = new QGroupBox(QStringLiteral("Contas Contábeis"), tsRateios);
    gbContas->setObjectName(QStringLiteral("gbContas"));
    auto* ct = new QVBoxLayout(gbContas);
    cmbCTA = Combo(gbContas, "cmbCTA", 1);
    MarcaLookup(cmbCTA);
    GridContasContabeis = Grade(gbContas, "GridContasContabeis", 1);
    auto* contas = new QHBoxLayout;
    btnInsereContasContabeis = Botao(gbContas, QStringLiteral("Inclui"), "btnInsereContasContabeis");
    btnApagaContasContabeis = Botao(gbContas, QStringLiteral("Exclui"), "btnApagaContasContabeis");
    contas->addWidget(cmbCTA, 1);
    contas->addWidget(btnInsereContasContabeis);
    contas->addWidget(btnApagaContasContabeis);
    ct->addLayout(contas);
    ct->addWidget(GridContasContabeis);
    rat->addWidget(gbContas, 1);
}

// "&9 - Observações", inconsistencies, referenced notes.
void TfrmRegCompras::MontaAbasTexto()
{
    rt_ObservacaoRegistro = new TZRichEdit(tsObservacoes);
    rt_ObservacaoRegistro->setObjectName(QStringLiteral("rt_ObservacaoRegistro"));
    rt_ObservacaoRegistro->setProperty("Tag", 1);
    (new QVBoxLayout(tsObservacoes))->addWidget(rt_ObservacaoRegistro);
    MemoError = new QPlainTextEdit(tsInconsistencias);
    MemoError->setObjectName(QStringLiteral("MemoError"));
    MemoError->setReadOnly(true);
    MemoError->setProperty("Tag", 1);
    (new QVBoxLayout(tsInconsistencias))->addWidget(MemoError);
    gd_Referencias = Grade(tsReferencias, "gd_Referencias");
    (new QVBoxLayout(tsReferencias))->addWidget(gd_Referencias);
}

// Items and services, with the column editors the grids use.
void TfrmRegCompras::MontaAbasItens()
{
    auto itens = [](QWidget* ficha, TZGrade*& grade, const char* nomeGrade, QToolButton*& inclui, QToolButton*& exclui,
                    QToolButton*& replica, const char* nInclui, const char* nExclui, const char* nReplica) {
        auto* l = new QVBoxLayout(ficha);
        auto* b = new QHBoxLayout;
        inclui = Botao(ficha, QStringLiteral("Inclui"), nInclui);
        exclui = Botao(ficha, QStringLiteral("Exclui"), nExclui);
        replica = Botao(ficha, QStringLiteral("Replica"), nReplica);
        b->addWidget(inclui);
        b->addWidget(exclui);
        b->addWidget(replica);
        l->addLayout(b);
        grade = Grade(ficha, nomeGrade, 1);
        l->addWidget(grade);
        return b;
    };
    auto* bp = itens(FichaProdutos, gd_Produtos, "gd_Produtos", btIncluiItem, btExcluiItem, btReplica, "btIncluiItem",
                     "btExcluiItem", "btReplica");
    btCalcula = Botao(FichaProdutos, QStringLiteral("Calcula"), "btCalcula",
                      QStringLiteral("Recalcular os valores dos itens (provenientes de um ou mais pedidos) de acordo com a data da compra e a moeda"));
    bt_EditarNFE = Botao(FichaProdutos, QStringLiteral("Editar NF-e"), "bt_EditarNFE");
    bt_EditarNFE->setVisible(false);
    bt_Recalcular = Botao(FichaProdutos, QStringLiteral("Recalcular"), "bt_Recalcular",
                          QStringLiteral("Calcula os valores de substituição tributária dos itens da compra"));
    bp->addWidget(btCalcula);
    bp->addWidget(bt_Recalcular);
    bp->addWidget(bt_EditarNFE);
    btVisualizarLotes = Botao(FichaProdutos, QStringLiteral("Lotes"), "btVisualizarLotes",
                              QStringLiteral("Visualizar Lotes Individuais"));
    bp->addWidget(btVisualizarLotes);
    bp->addStretch();
    itens(FichaServicos, gd_Servicos, "gd_Servicos", btIncluiServico, btExcluiServico, btReplicaServico, "btIncluiServico",
          "btExcluiServico", "btReplicaServico")
        ->addStretch();
    auto editor = [](QWidget* pai, auto* w, const char* nome) {
        w->setParent(pai);
        w->setObjectName(N(nome));
        w->setProperty("Tag", 1);
        w->setVisible(false);
        return w;
    };
    dbCFOPgrid = editor(FichaProdutos, new QComboBox, "dbCFOPgrid");
    DBREFPRO = editor(FichaProdutos, new QLineEdit, "DBREFPRO");
    dbPERDES_TOT = editor(FichaProdutos, new QComboBox, "dbPERDES_TOT");
    cb_SITCOF = editor(FichaProdutos, new QComboBox, "cb_SITCOF");
    cb_SITPIS = editor(FichaProdutos, new QComboBox, "cb_SITPIS");
    cb_SITIPI = editor(FichaProdutos, new QComboBox, "cb_SITIPI");
    dbCSTgrid = editor(FichaProdutos, new QComboBox, "dbCSTgrid");
    dbORIgrid = editor(FichaProdutos, new QComboBox, "dbORIgrid");
    DBCSTDIF = editor(FichaProdutos, new QComboBox, "DBCSTDIF");
    DBCODNCM = editor(FichaProdutos, new QLineEdit, "DBCODNCM");
    DBREFPROServicos = editor(FichaServicos, new QLineEdit, "DBREFPROServicos");
    DBCFOPServicos = editor(FichaServicos, new QComboBox, "DBCFOPServicos");
    cb_SITPISServicos = editor(FichaServicos, new QComboBox, "cb_SITPISServicos");
    cb_SITCOFServicos = editor(FichaServicos, new QComboBox, "cb_SITCOFServicos");
    DBCODNCMServicos = editor(FichaServicos, new QLineEdit, "DBCODNCMServicos");
    DBNATBCC_SERV = Combo(FichaServicos, "DBNATBCC_SERV");
    FichaServicos->layout()->addWidget(DBNATBCC_SERV);
}

// Help panel.
void TfrmRegCompras::MontaPainelAjuda(QVBoxLayout* raiz)
{
    pn_FundoAjuda = new QWidget(this);
    pn_FundoAjuda->setObjectName(QStringLiteral("pn_FundoAjuda"));
    auto* aj = new QHBoxLayout(pn_FundoAjuda);
    pn_Ajuda = new QLabel(pn_FundoAjuda);
    pn_Ajuda->setObjectName(QStringLiteral("pn_Ajuda"));
    bt_FecharAjuda = Botao(pn_FundoAjuda, QStringLiteral("X"), "bt_FecharAjuda");
    aj->addWidget(pn_Ajuda, 1);
    aj->addWidget(bt_FecharAjuda);
    pn_FundoAjuda->setVisible(false);
    raiz->addWidget(pn_FundoAjuda);
}

// Commands.
void TfrmRegCompras::LigaComandosTela()
{
    connect(btOk, &QToolButton::clicked, this, [this] { btOKClick(); });
    connect(MenuItemSalva, &QAction::triggered, this, [this] { MenuItemSalvaClick(); });
    connect(MenuPadrao, &QAction::triggered, this, [this] {
        ModeloImpressao.clear();
        MenuPadraoClick();
    });
    LigaComandosGravacao();
    pmRelatorios->OnRBEventItem = [this](QAction*) {
        ModeloImpressao = pmRelatorios->CaminhoEscolhido();
        MenuPadraoClick();
    };
    connect(btDesfaz, &QToolButton::clicked, this, [this] { btDesfazClick(); });
    connect(btBusca, &QToolButton::clicked, this, [this] { btBuscaClick(); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { btnFinanceiroClick(); });
    connect(bt_FecharAjuda, &QToolButton::clicked, this, [this] { bt_FecharAjudaClick(); });
    connect(btAdiciona, &QToolButton::clicked, this, [this] { btAdicionaClick(); });
    connect(btApaga, &QToolButton::clicked, this, [this] { btApagaClick(); });
    connect(btDBCODFOR, &QToolButton::clicked, this, [this] { DBCODFORCustomDlg(); });
    connect(btAvisoDESPAR, &QToolButton::clicked, this, [this] { btAvisoDESPARClick(); });
    connect(btAvisoOUTDES, &QToolButton::clicked, this, [this] { btAvisoDESPARClick(); });
    connect(btCalcula, &QToolButton::clicked, this, [this] { btCalculaClick(); });
    connect(btVisualizarLotes, &QToolButton::clicked, this, [this] { btVisualizarLotesClick(); });
    connect(bt_Recalcular, &QToolButton::clicked, this, [this] { bt_RecalcularClick(); });
    connect(bt_Retencao, &QToolButton::clicked, this, [this] { CalculaRetencaoST(bt_Retencao); });
    connect(dbCSTgrid, &QComboBox::activated, this, [this] { dbCSTgridCloseUp(); });
    connect(dbORIgrid, &QComboBox::activated, this, [this] { dbORIgridCloseUp(); });
    connect(cb_SITPIS, &QComboBox::activated, this, [this] { cb_SITPISCloseUp(); });
    connect(cb_SITCOF, &QComboBox::activated, this, [this] { cb_SITCOFCloseUp(); });
    // Queued, as the retained value below: the bound combo writes UFNOTA first.
    connect(DBComboUFNOTA, &QComboBox::activated, this, [this] { DBComboUFNOTAExit(); }, Qt::QueuedConnection);
    connect(DBVLRRET, &QLineEdit::editingFinished, this, [this] { DBVLRRETExit(); }, Qt::QueuedConnection);
    connect(Fichario, &QTabWidget::currentChanged, this, [this](int i) { FicharioChange(i); });
    connect(luEnd, &QComboBox::currentIndexChanged, this, [this] { luEndChange(); });
    // The lookup combos edit the header: a choice puts a browsing header into edit.
    const auto editaCabecalho = [this] {
        TZQuery* c = m_dm->qrDin_Compra;
        if (c->Active() && !c->IsEmpty() && c->State() == TZDataSetState::dsBrowse)
            c->Edit();
    };
    connect(bdLkCmbDESDOP, &QComboBox::activated, this, [this, editaCabecalho] {
        editaCabecalho();
        bdLkCmbDESDOPChange();
    });
    connect(DBNATURE, &QComboBox::activated, this, [this, editaCabecalho](int i) {
        TZQuery* cfop = m_dm->qrCFOP;
        TZQuery* c = m_dm->qrDin_Compra;
        if (!cfop->Active() || i < 0 || i >= cfop->RecordCount() || !c->Active() || c->IsEmpty())
            return;
        editaCabecalho();
        cfop->SetRecNo(i + 1);
        c->FieldByName(N("CODCFO")).SetValue(cfop->FieldByName(N("CODTAB")).Value());
        DBNATURECloseUp();
    });
    connect(DBCODFOR, &QLineEdit::editingFinished, this, [this] { DBCODFORExit(); });
    connect(edNroSerie, &QLineEdit::editingFinished, this, [this] { edNroSerieExit(); });
    connect(edSubserie, &QLineEdit::editingFinished, this, [this] { edSubserieExit(); });
    connect(edValorLiq, &QLineEdit::editingFinished, this, [this] { edValorLiqExit(); });
    connect(cmbCTA, &QComboBox::activated, this, [this](int i) {
        if (m_dm->CTA->Active() && i >= 0 && i < m_dm->CTA->RecordCount()) {
            m_dm->CTA->SetRecNo(i + 1);
            m_dm->SrcCompraDataChange(QStringLiteral("TITCTA"));
        }
    });
}

void TfrmRegCompras::FormCreate()
{
    // 1-4.
    nb_Principal->setCurrentWidget(pgPrincipal);
    ck_ConfereItens->setEnabled(true);
    CompraDeNFe = false;
    CarregandoXML = false;
    LinhasXML = new QStringList;
    CompraAberta = false;
    CarregaImagemForm(imCabecalho, 49, 24);
    {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(FichaGeral);
    }
    pcdados->setCurrentWidget(tsTotais);
    pcNegocios->setCurrentWidget(tsParcelamentos);
    SequenciaParcela = 0;
    SequenciaItem = 0;
    m_dm->MostraVinculoFatura = [this] { MostraVinculoFatura(); };
    m_dm->ObtemMostraRepasse = [this] { return ObtemMostraRepasse(); };
    // 5-7: the datasets open with the grids detached.
    try {
        MostraRepasse = LeMostraRepasse();
        PISSemICMS = ExisteFuncaoPISSemICMS();
        gd_Produtos->SetDataSet(nullptr);
        gd_Servicos->SetDataSet(nullptr);
        m_dm->AbreTabelasJanela(TipoBancoSessao, MostraRepasse);
        BaixaPedidos = LeBaixaPedido();
        PedidoVinculado = false;
        gd_Produtos->SetDataSet(m_dm->qr_Produto);
        gd_Servicos->SetDataSet(m_dm->qr_Servicos);
        // The in-cell lists of the ICMS code and the origin: "code - description", the code as data.
        for (const auto& [combo, lista, codigo, descricao] :
             {std::tuple{dbCSTgrid, m_dm->qrCST, "CODCST", "DESCST"}, std::tuple{dbORIgrid, m_dm->qrOrigem, "CODINT", "DESORI"}}) {
            const QSignalBlocker b(combo);
            combo->clear();
            for (lista->First(); !lista->Eof(); lista->Next()) {
                const QString c = lista->FieldByName(N(codigo)).AsString().trimmed();
                combo->addItem(c + QStringLiteral(" - ") + lista->FieldByName(N(descricao)).AsString().trimmed(), c);
            }
            lista->First();
        }
    } catch (const Exception& e) {
        m_falhaAbertura = true;
        MostraErroOriginal(QStringLiteral("Falha na abertura da tabela."), e.Message());
        QMetaObject::invokeMethod(this, [this] { FechaForm(this); }, Qt::QueuedConnection);
        return;
    }
    GridParcelas->SetDataSet(m_dm->PagCompra);
    GridCentroDeCusto->SetDataSet(m_dm->qrDin_CentroDeCusto);
    GridCentroDeResultados->SetDataSet(m_dm->CentroDeResultados);
    GridContasContabeis->SetDataSet(m_dm->ContasContabeis);
    gd_Referencias->SetDataSet(m_dm->qr_COMXCOM);
    LigaGradeNotasReferencia();
    // 8.
    DigitacaoAtacado = VerificaDigitacaoAtacado(FilialAtual);
    MontaMenuRelatorios();
    VinculaCampos();
    MontaGradesAbertura();
    ConfiguraGradeProdutos();
    ConfiguraRegrasItens();
    ConfiguraPedidos();
    // The branch's PIS/COFINS regime decides how every item's PIS/COFINS is computed; it is
    // read here, without the header copy of its rates (that belongs to the load and the link).
    ConfiguraPISCOFINSFilial(false);
}

void TfrmRegCompras::VinculaCampos()
{
    TZQuery* c = m_dm->qrDin_Compra;
    const std::pair<QWidget*, const char*> ligacoes[] = {
        {edQtdTot, "QTDTOT"},      {edValorTotal, "VLRTOT"}, {edOutrasTaxas, "OUTTAX"},   {edDescAcres, "DESCON"},
        {edBonif, "VLRBON"},       {edValorLiq, "VLRLIQ"},   {dbTOT_VLRDES, "TOT_VLRDES"}, {dbVLRNOT, "VLRNOT"},
        {ed_cofins, "VLRCOF"},     {ed_pis, "VLRPIS"},       {DBVLRSRV, "VLRSRV"},        {edSUBSTT, "SUBSTT"},
        {edBASSUB, "BASSUB"},      {DB_FCP_ST, "FCP_ST"},    {DBIPITOT, "VLRIPI"},        {EDVLRFRE, "VLRFRE"},
        {DBPERFRE, "PERFRE"},      {DBICMFRE, "ICMFRE"},     {DBDATCMP, "DATCMP"},        {DBDATOPE, "DATOPE"},
        {edEspecie, "ESPDOC"},     {edNumVol, "NUMVOL"},     {DBBASRET, "BASRET"},        {DBVLRRET, "VLRRET"},
        {DBCHAVEA, "CHAVEA"},      {dbOUTDES, "OUTDES"},     {dbDESPAR, "DESPAR"},        {DBVLTXMU, "VLTXMU"},
        {DBVLTXJU, "VLTXJU"},      {rt_ObservacaoRegistro, "OBSERV"}};
    for (const auto& [w, campo] : ligacoes)
        VinculaCampo(w, c, N(campo));
    VinculaCampo(cbAtuCus, c, N("ATUCUS"));
}

void TfrmRegCompras::PreencheCombos()
{
    auto dominio = [](QComboBox* combo, int indice) {
        const QSignalBlocker b(combo);
        PreencheComboDominio(combo, indice);
    };
    dominio(EditFilial, 31);
    dominio(DBComboCODMOE, 21);
    dominio(DBComboMOEJUR, 21);
    dominio(DBComboCODCUS, 29);
    dominio(DBComboCODSET, 24);
    dominio(cbCTR, 38);
    dominio(DBComboUFNOTA, 53);
    dominio(cb_SITPIS, 117);
    dominio(cb_SITPISServicos, 117);
    dominio(cb_SITCOF, 118);
    dominio(cb_SITCOFServicos, 118);
    dominio(db_NATBCC, 121);
    dominio(DBNATBCC_SERV, 121);
    {
        const QSignalBlocker b(DBFINNFE);
        PreencheComboDominioFiltro(DBFINNFE, 155, QStringLiteral("CODARQ = 'COM' AND NOMCPO = 'FINNFE'"));
    }
    // Each combo bound to its header column, with the codes of its list.
    TZQuery* c = m_dm->qrDin_Compra;
    const std::pair<QComboBox*, const char*> combos[] = {{DBComboCODMOE, "CODMOE"}, {DBComboMOEJUR, "MOEJUR"},
                                                         {DBComboCODSET, "CODSET"}, {DBComboUFNOTA, "UFNOTA"},
                                                         {DBFINNFE, "FINNFE"}};
    for (const auto& [combo, campo] : combos) {
        QStringList textos, valores;
        for (int i = 0; i < combo->count(); ++i) {
            textos << combo->itemText(i);
            valores << combo->itemData(i).toString();
        }
        VinculaCampo(combo, c, N(campo))->DefineValoresCombo(textos, valores);
    }
}

// The document-type, CFOP and account lists, from their datasets (in the datasets' order).
void TfrmRegCompras::PreencheListasCabecalho()
{
    const auto enche = [](QComboBox* combo, TZQuery* q, const std::function<QString(TZQuery*)>& texto) {
        const QSignalBlocker b(combo);
        combo->clear();
        if (!q->Active())
            q->Open();
        for (q->First(); !q->Eof(); q->Next())
            combo->addItem(texto(q));
        q->First();
        combo->setCurrentIndex(-1);
    };
    enche(bdLkCmbDESDOP, m_dm->DDOP, [](TZQuery* q) { return Txt(q, "DESDOP").trimmed(); });
    enche(DBNATURE, m_dm->qrCFOP, [](TZQuery* q) {
        return Txt(q, "CODCFO").trimmed() + QStringLiteral(" - ") + Txt(q, "DESCFO").trimmed() + QStringLiteral(" - ")
            + Txt(q, "STATUS").trimmed();
    });
    enche(cmbCTA, m_dm->CTA, [](TZQuery* q) { return Txt(q, "TITCTA").trimmed(); });
}

// The lists show the header's document type, CFOP and account (none without a purchase).
void TfrmRegCompras::MostraListasCabecalho()
{
    TZQuery* c = m_dm->qrDin_Compra;
    const bool temCompra = c->Active() && !c->IsEmpty();
    const auto mostra = [](QComboBox* combo, TZQuery* q, const QStringList& campos, const QVariantList& valores, bool procura) {
        const QSignalBlocker b(combo);
        combo->setCurrentIndex(procura && q->Active() && q->Locate(campos, valores) ? q->RecNo() - 1 : -1);
    };
    mostra(bdLkCmbDESDOP, m_dm->DDOP, {N("CODTAB")}, {temCompra ? c->FieldByName(N("CODDOP")).Value() : QVariant()},
           temCompra && !c->FieldByName(N("CODDOP")).IsNull());
    mostra(DBNATURE, m_dm->qrCFOP, {N("CODTAB")}, {temCompra ? c->FieldByName(N("CODCFO")).Value() : QVariant()},
           temCompra && !c->FieldByName(N("CODCFO")).IsNull());
    mostra(cmbCTA, m_dm->CTA, {N("CODFIL"), N("SEQUEN"), N("TIPCTA")},
           temCompra ? QVariantList{c->FieldByName(N("FILCTA")).Value(), c->FieldByName(N("SEQCTA")).Value(),
                                    c->FieldByName(N("TIPCTA")).Value()}
                     : QVariantList{QVariant(), QVariant(), QVariant()},
           temCompra);
}

void TfrmRegCompras::FormShow()
{
    TIniFile ini(ObtemArquivoIni());
    ck_ConfereItens->setChecked(ini.ReadBool(QStringLiteral("Geral"), QStringLiteral("ConfereItens"), true));
    btImportar->setEnabled(P35());
    if (!ReferenciasXML)
        ReferenciasXML = new QStringList;
    nb_Principal->setCurrentWidget(pgPrincipal);
    m_dm->qrCFG->Close();
    m_dm->qrCFG->Open();
    PreencheCombos();
    ConfiguraListasItens();
    ConfiguraListasServicos();
    PreencheListasCabecalho();
    {
        const QSignalBlocker b(EditFilial);
        const int i = EditFilial->findData(FilialAtual);
        if (i >= 0)
            EditFilial->setCurrentIndex(i);
    }
    TZQuery* q = m_dm->qr_Geral;
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT UFLOJA, REGTRI, PERCRE FROM TD_FIL WHERE CODFIL = :CODFIL")});
    q->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    q->Open();
    UFFilial = Txt(q, "UFLOJA");
    RegimeTributarioFilial = Txt(q, "REGTRI");
    PermiteCreditoSimples = Txt(q, "PERCRE") == QLatin1String("T");
    q->Close();
    DefineCoresCabecalho(false, false);
    if (!ReferenciasInformadas)
        ReferenciasInformadas = new QStringList;
    LeTipoRateioFrete();
    DefineModoTela(false, false);
}

// Whether the purchase-editing switch of the given column (INCLUI, ALTERA) is turned off;
// no row allows everything.
static bool EdicaoDesligada(TZQuery* ied, const char* coluna)
{
    ied->Close();
    ied->Open();
    const bool desligado = !ied->IsEmpty() && Txt(ied, coluna) == QLatin1String("F");
    ied->Close();
    return desligado;
}

// The freight apportioning as the configuration sets it ('P' by weight, otherwise by value).
void TfrmRegCompras::LeTipoRateioFrete()
{
    TZQuery* q = m_dm->qr_Geral;
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT RATEIO_FRETE FROM ZV_CFG")});
    q->Open();
    (Txt(q, "RATEIO_FRETE") == QLatin1String("P") ? rbRateioPeso : rbRateioValor)->setChecked(true);
    q->Close();
}

void TfrmRegCompras::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_mostrada && !m_falhaAbertura) {
        m_mostrada = true;
        FormShow();
    }
    MostraVinculoFatura();
}

// The apportionment groups share the page's width through its layout (built with it).
void TfrmRegCompras::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }

// ---- configuration read by the window

namespace {
QString LeConfiguracao(TZQuery* q, const QString& sql, const char* coluna)
{
    q->Close();
    q->SQL().Assign({sql});
    q->Open();
    const QString v = q->IsEmpty() ? QString() : Txt(q, coluna);
    q->Close();
    return v;
}
} // namespace

bool TfrmRegCompras::UsaPostoCombustivel()
{
    return LeConfiguracao(m_dm->qr_Geral, QStringLiteral("SELECT TIPPOS FROM ZV_CFG"), "TIPPOS") == QLatin1String("T");
}

bool TfrmRegCompras::LeMostraRepasse()
{
    return LeConfiguracao(m_dm->qr_Geral, QStringLiteral("SELECT MOSTRA_REPASSE FROM ZV_CFG"), "MOSTRA_REPASSE") == QLatin1String("T");
}

bool TfrmRegCompras::LeBaixaPedido()
{
    return LeConfiguracao(m_dm->qr_Geral, QStringLiteral("SELECT BAIPED FROM ZV_CFG"), "BAIPED") == QLatin1String("T");
}

bool TfrmRegCompras::ExisteFuncaoPISSemICMS()
{
    return LeConfiguracao(m_dm->qr_Geral,
                          QStringLiteral("SELECT COUNT(*) AS TEM_FUN FROM ZV_FUN WHERE NOMFUN = 'PIS_S_ICMS'"), "TEM_FUN")
               .toInt()
        > 0;
}

bool TfrmRegCompras::TemItensCombustivel(const QString& codfil, const QString& sequen)
{
    TZQuery* q = m_dm->qr_com;
    q->Close();
    q->ParamByName(N("CODFIL")).SetAsString(codfil);
    q->ParamByName(N("SEQUEN")).SetAsString(sequen);
    q->Open();
    return !q->IsEmpty();
}

void TfrmRegCompras::MontaMenuRelatorios()
{
    pmRelatorios->RBList = {QStringLiteral("MenuItemSalvaImprime=COMPRAS"), QStringLiteral("MenuFilial=COMPRAS\\") + FilialAtual};
    MenuFilial->setText(QStringLiteral("Relatórios da Filial ") + FilialAtual);
}

int TfrmRegCompras::GravaCompra()
{
    // The printing connection (opened by the checks) serves the whole save, the report
    // printed after it included, and goes whatever the outcome.
    struct Impressao {
        TdmRegCompras* dm;
        ~Impressao()
        {
            try {
                dm->DesconectaImpressao();
            } catch (...) {
            }
        }
    } impressao{m_dm};
    if (!ValidaGravacao())
        return 0;
    return g_grava ? g_grava(*this) : GravaCompraBanco();
}

QString TfrmRegCompras::FilialEscolhida() const
{
    const QString v = EditFilial->currentData().toString();
    return v.isEmpty() ? EditFilial->currentText().left(3) : v;
}

bool TfrmRegCompras::SomenteLeitura(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QAbstractSpinBox*>(w))
        return e->isReadOnly();
    return w->property("ReadOnly").toBool();
}

// ---- modes and colours

void TfrmRegCompras::DefineModoTela(bool a, bool v)
{
    TZQuery* itens = m_dm->qr_Produto;
    itens->DisableControls();
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{itens};
    const bool p35 = P35();
    // 1-3.
    CompraAberta = a;
    pnlHeader->setEnabled(a);
    Fichario->setEnabled(a);
    imCabecalho->setVisible(v);
    for (QWidget* w : std::initializer_list<QWidget*>{EditFilial, DBCODFOR, btDBCODFOR, edNroSerie, edSubserie, edNroNota})
        w->setEnabled(!a);
    btDesfaz->setEnabled(a);
    btBusca->setEnabled(!a);
    btImportar->setEnabled(!a && p35);
    btPedido->setEnabled(v && p35);
    bt_Retencao->setEnabled(true);
    btOk->setEnabled(a && p35);
    btnFinanceiro->setEnabled(a);
    TZQuery* com = m_dm->qrDin_Compra;
    const QString flgest = com->Active() && !com->IsEmpty() ? Txt(com, "FLGEST") : QString();
    btDesativa->setEnabled(a && !v && flgest != QLatin1String("D") && !TemParcelaPaga && p35);
    // 4-7.
    TravaVinculados(this, &TfrmRegCompras::SomenteLeitura, false);
    v = v && a;
    const bool editavel = (v || !a) && p35;
    const bool ro = !editavel;
    DefineSomenteLeitura(Fichario, ro);
    const QString ufnota = com->Active() && !com->IsEmpty() ? Txt(com, "UFNOTA").trimmed() : QString();
    DefineSomenteLeituraControle(DBComboUFNOTA, editavel && CompraDeNFe ? !ufnota.isEmpty() : ro);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNATURE, edEspecie, dbDESPAR})
        DefineSomenteLeituraControle(w, ro);
    DefineSomenteLeituraControle(dbOUTDES, false);
    DefineSomenteLeituraControle(DBVLRRET, true);
    ColoreControles(Fichario, ro);
    // 8-10.
    for (QWidget* w : std::initializer_list<QWidget*>{btIncluiParcela, btExcluiParcela, btSugereParcela})
        w->setEnabled(v);
    DBCHAVEA->setEnabled(a);
    DefineSomenteLeituraControle(DBDATCMP, false);
    DefineSomenteLeituraControle(edBASSUB, ro);
    DefineSomenteLeituraControle(edSUBSTT, ro);
    DefineSomenteLeituraControle(edBonif, !p35);
    DefineSomenteLeituraControle(DB_FCP_ST, true);
    const bool frete = v && !CompraDeNFe && p35;
    DefineSomenteLeituraControle(EDVLRFRE, !frete);
    DefineSomenteLeituraControle(DBTIPFRE, !frete);
    for (QWidget* w : std::initializer_list<QWidget*>{edDescAcres, DBIPITOT, DBPERFRE, DBICMFRE, dbCSTgrid, dbORIgrid, DBCODNCM,
                                                      DBCSTDIF, cb_SITPIS, cb_SITIPI, cb_SITCOF, DBCODNCMServicos,
                                                      cb_SITPISServicos, cb_SITCOFServicos})
        DefineSomenteLeituraControle(w, !p35);
    TravaVinculados(this, &TfrmRegCompras::SomenteLeitura, true);
    // 11.
    {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(FichaGeral);
    }
    if (Fichario->isTabEnabled(0) && Fichario->isEnabled()) {
        pcdados->setCurrentWidget(tsTotais);
        edQtdTot->setFocus();
    } else if (!a && EditFilial->isEnabled())
        EditFilial->setFocus();
    // 12-13.
    for (QWidget* w : std::initializer_list<QWidget*>{edValorTotal, dbTOT_VLRDES, DBVLRRET, edOutrasTaxas})
        if (SomenteLeitura(w))
            Pinta(w, TCor::SomenteLeitura);
    DefineSomenteLeituraControle(GridContasContabeis, false);
    Pinta(GridContasContabeis, TCor::Obrigatorio);
    for (QWidget* w : std::initializer_list<QWidget*>{GridCentroDeCusto, GridCentroDeResultados, cbCTR}) {
        DefineSomenteLeituraControle(w, false);
        Pinta(w, TCor::Editavel);
    }
}

void TfrmRegCompras::DefineCoresCabecalho(bool a, bool c)
{
    const bool p35 = P35();
    const std::initializer_list<QWidget*> chaves{EditFilial, DBCODFOR, edNroSerie, edSubserie, edNroNota};
    if (a) {
        for (QWidget* w : chaves)
            Pinta(w, TCor::SomenteLeitura);
        for (QWidget* w : std::initializer_list<QWidget*>{DBICMFRE, DBIPITOT, DBPERFRE, db_NATBCC, edBASSUB, edBonif, edDescAcres,
                                                          edSUBSTT, cb_SITPIS, cb_SITIPI, cb_SITCOF, dbOUTDES, DBNATBCC_SERV,
                                                          DBDATCMP})
            Pinta(w, p35 ? TCor::Editavel : TCor::SomenteLeitura);
        const bool frete = c && !CompraDeNFe && p35;
        Pinta(EDVLRFRE, frete ? TCor::Editavel : TCor::SomenteLeitura);
        Pinta(DBTIPFRE, frete ? TCor::Obrigatorio : TCor::SomenteLeitura);
        for (QWidget* w : std::initializer_list<QWidget*>{DBDATOPE, luEnd, DBComboCODMOE, dbDESPAR, DBVLRRET})
            Pinta(w, c ? TCor::Editavel : TCor::SomenteLeitura);
        for (QWidget* w : std::initializer_list<QWidget*>{edValorLiq, edNumVol, DBComboUFNOTA, DBNATURE, edEspecie})
            Pinta(w, c ? TCor::Obrigatorio : TCor::SomenteLeitura);
    } else {
        for (QWidget* w : chaves)
            Pinta(w, TCor::Editavel);
        for (QWidget* w : std::initializer_list<QWidget*>{luEnd, DBDATCMP, DBDATOPE, DBComboUFNOTA, DBNATURE, edEspecie, dbOUTDES,
                                                          dbDESPAR, DBVLRRET, DBComboCODMOE, EDVLRFRE, DBICMFRE, DBPERFRE,
                                                          edDescAcres, edBonif, edValorLiq, edNumVol, GridParcelas, DBIPITOT,
                                                          DBTIPFRE})
            Pinta(w, TCor::SomenteLeitura);
    }
    Pinta(edSUBSTT, a && c ? TCor::Editavel : TCor::SomenteLeitura);
    Pinta(edBASSUB, a && c ? TCor::Editavel : TCor::SomenteLeitura);
    Pinta(DB_FCP_ST, TCor::SomenteLeitura);
}

void TfrmRegCompras::ColoreControles(QWidget* container, bool somenteLeitura)
{
    const TCor cor = somenteLeitura ? TCor::SomenteLeitura : TCor::Editavel;
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControleDeDados(w) && TagControle(w) <= 0 && ControleColorido(w))
            Pinta(w, cor);
        if (!ControleDeDados(w) && !w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            ColoreControles(w, somenteLeitura);
    }
}

void TfrmRegCompras::MostraVinculoFatura()
{
    TZQuery* c = m_dm ? m_dm->qrDin_Compra : nullptr;
    const bool mostra = c && c->Active() && !c->IsEmpty() && c->FindField(N("FATNUMNOT")) && !c->FieldByName(N("FATNUMNOT")).IsNull();
    lbFATNUMNOT->setText(mostra ? Txt(c, "FATNUMNOT").trimmed() : QString());
    lbVinculoFatura->setVisible(mostra);
    lbFATNUMNOT->setVisible(mostra);
}

void TfrmRegCompras::FechaAjuda()
{
    pn_Ajuda->clear();
    pn_FundoAjuda->setVisible(false);
}

// ---- keys

bool TfrmRegCompras::eventFilter(QObject* objeto, QEvent* evento)
{
    // The header's CFOP list is filtered by the states before it drops down.
    if (objeto == DBNATURE && DBNATURE->isEnabled()) {
        if (evento->type() == QEvent::MouseButtonPress)
            DBNATUREDropDown();
        else if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (k->key() == Qt::Key_Space || k->key() == Qt::Key_F4
                || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)))
                DBNATUREDropDown();
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(objeto);
        if (w && (w == this || isAncestorOf(w)) && w->window() == window()) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (TeclaGradeItens(w, k->key()) || FormKeyDown(w, k->key()))
                return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

bool TfrmRegCompras::FormKeyDown(QWidget* foco, int tecla)
{
    const bool paginaNFe = nb_Principal->currentWidget() == pgImportacaoNFE;
    switch (tecla) {
    case Qt::Key_F4:
        if (!btBusca->isEnabled())
            return false;
        btBuscaClick();
        return true;
    case Qt::Key_Escape:
        for (QWidget* w = foco; w && w != this; w = w->parentWidget())
            if (w->property("LookupCombo").toBool())
                return true;
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else if (paginaNFe)
            return true; // the import frame's Cancel belongs to the NF-e import
        else
            FechaForm(this);
        return true;
    case Qt::Key_F8:
        if (!btPedido->isEnabled())
            return false;
        btPedidoClick();
        return true;
    case Qt::Key_F12:
        if (paginaNFe)
            return true; // the import frame's OK belongs to the NF-e import
        if (!btOk->isEnabled())
            return false;
        btOKClick();
        return true;
    case Qt::Key_F6:
        if (!btDesativa->isEnabled())
            return false;
        BtDesativaClick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        for (QWidget* w = foco; w && w != this; w = w->parentWidget())
            if (qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w))
                return false;
        focusNextPrevChild(true);
        return true;
    }
    default:
        return false;
    }
}

// ---- commands

void TfrmRegCompras::btOKClick()
{
    // A reference typed in the items grid is resolved before anything is saved.
    ConfirmaReferenciaDigitada();
    Gravando = true;
    TZQuery* c = m_dm->qrDin_Compra;
    const QDateTime entrada = c->Active() && !c->IsEmpty() ? c->FieldByName(N("DATOPE")).AsDateTime() : QDateTime();
    if (!VerificaDataFilial(FilialAtual, false, entrada)) {
        MostraMensagem(QString::fromUtf8(MsgAvisoEntrada), Aviso(), 1);
        Gravando = false;
        return;
    }
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        focusNextPrevChild(true);
    if (!ConfirmaNotaReferenciaDigitada()) {
        Gravando = false;
        return;
    }
    int resultado = 0;
    try {
        resultado = GravaCompra();
        if (resultado == 1 && UsaPostoCombustivel() && c->Active() && !c->IsEmpty()
            && TemItensCombustivel(Txt(c, "CODFIL"), Txt(c, "SEQUEN")) && Txt(c, "FLGEST") != QLatin1String("D")
            && Txt(c, "FINNFE") != QLatin1String("2")) {
            const QString filfor = FilialEscolhida().trimmed();
            const QString codfor = Alinha(DBCODFOR->text(), 6);
            const QString numnot = Alinha(edNroNota->text(), 9);
            const QString subser = Alinha(edSubserie->text(), 3);
            const QString codser = edNroSerie->text().trimmed().toUpper();
            if (g_descarga)
                g_descarga(filfor, codfor, 1, this, numnot, subser, codser);
            else
                DescargaPadrao(m_dm, filfor, codfor, numnot, subser, codser);
        }
    } catch (...) {
        Gravando = false;
        throw;
    }
    Gravando = false;
    // A rolled-back save keeps the typed purchase pending: Desfaz asks before dropping it.
    if (resultado == 2)
        btDesfazClick();
}

void TfrmRegCompras::MenuItemSalvaClick()
{
    MenuItemSalva->setChecked(true);
    MenuItemSalvaImprime->setChecked(false);
    btOk->setIcon(FiguraForms(50, 24));
    ImprimeAoGravar = false;
    btOKClick();
}

void TfrmRegCompras::MenuPadraoClick()
{
    MenuItemSalva->setChecked(false);
    MenuItemSalvaImprime->setChecked(true);
    btOk->setIcon(FiguraForms(33, 24));
    ImprimeAoGravar = true;
    btOKClick();
}

void TfrmRegCompras::btDesfazClick()
{
    if (!CompraDeNFe && m_dm->AlteracoesPendentes()
        && MostraMensagem(QStringLiteral("Foram alterados dados da compra. Deseja abandonar as alterações?"),
                          QStringLiteral("Abandono de alteração"), 3)
               != idYes)
        return;
    DesfazSemPergunta();
}

void TfrmRegCompras::DesfazSemPergunta()
{
    {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(FichaGeral);
    }
    btDesativa->setText(QStringLiteral("&Cancela"));
    btDesativa->setEnabled(false);
    DefineModoTela(false, false);
    pcNegocios->setCurrentWidget(tsParcelamentos);
    DefineCoresCabecalho(false, false);
    for (TZQuery* q : {m_dm->PagCompra, m_dm->qrDin_DescXGrade, m_dm->quDescon, m_dm->qrDetalhe2}) {
        if (q->Active())
            q->CancelUpdates();
        q->Close();
    }
    // The apportionments go with the purchase: its stored rows marked for deletion would
    // otherwise be deleted by the save of the next purchase.
    m_dm->DescartaRateios();
    if (ReferenciasInformadas)
        ReferenciasInformadas->clear();
    IntegracaoEscolhida.clear();
    CompraDeNFe = false;
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        g->AllowInsert = true;
    Fichario->setTabVisible(1, true);
    Fichario->setTabVisible(2, true);
    ck_ConfereItens->setEnabled(true);
    bt_EditarNFE->setVisible(false);
    DefineSomenteLeituraControle(DBComboUFNOTA, false);
    MostraListasCabecalho();
}

void TfrmRegCompras::btBuscaClick()
{
    btBusca->setEnabled(false);
    CompraDeNFe = false;
    for (TZGrade* g : {gd_Produtos, gd_Servicos})
        g->AllowInsert = true;
    Fichario->setTabVisible(1, true);
    Fichario->setTabVisible(2, true);
    QString codfil, sequen, filfor, codfor, codser, subser, numnot;
    {
        TfrmAchaCom busca(this);
        if (!busca.LocalizaCompra(codfil, sequen)) {
            btBusca->setEnabled(true);
            return;
        }
        if (!busca.ObtemDadosCompra(codfil, sequen, filfor, codfor, codser, subser, numnot)) {
            MostraMensagem(QStringLiteral("Dados perdidos! Tente novamente."), QStringLiteral("Erro"), 0);
            btBusca->setEnabled(true);
            return;
        }
    }
    // A purchase from one of the chain's branches: the found purchase's own supplier branch
    // is the one checked.
    if (codfor.trimmed() == QLatin1String("0") && !PermiteCompraFilial(FilialAtual, filfor)) {
        DBCODFOR->clear();
        DBCODFOR->setFocus();
        DBCODFOR->selectAll();
        btBusca->setEnabled(true);
        return;
    }
    {
        const QSignalBlocker b(EditFilial);
        const int i = EditFilial->findData(filfor);
        if (i >= 0)
            EditFilial->setCurrentIndex(i);
    }
    DBCODFOR->setText(codfor);
    edNroSerie->setText(codser);
    edSubserie->setText(subser);
    edNroNota->setText(numnot);
    if (!CarregaCompra(codfil, sequen)) {
        btBusca->setEnabled(true);
        return;
    }
    AtualizaEnderecoCombo();
}

void TfrmRegCompras::AtualizaEnderecoCombo()
{
    TZQuery* c = m_dm->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    m_trocandoEndereco = true;
    struct Volta {
        bool& b;
        ~Volta() { b = false; }
    } volta{m_trocandoEndereco};
    luEnd->setEnabled(true);
    TZQuery* end = m_dm->qrEnd;
    const int n = m_dm->AbreEnderecos(FilialEscolhida(), Alinha(DBCODFOR->text(), 6));
    luEnd->clear();
    for (end->First(); !end->Eof(); end->Next())
        luEnd->addItem(Txt(end, "ENDERECO"), Txt(end, "NOMCID"));
    if (n == 0) {
        luEnd->setEnabled(false);
        return;
    }
    end->First();
    EmEdicao(c);
    if (c->FieldByName(N("FILEND")).AsString().trimmed().isEmpty())
        c->FieldByName(N("FILEND")).SetValue(end->FieldByName(N("CODFIL")).Value());
    if (c->FieldByName(N("NUMEND")).IsNull() || c->FieldByName(N("NUMEND")).AsInteger() == 0)
        c->FieldByName(N("NUMEND")).SetValue(end->FieldByName(N("NUMEND")).Value());
    if (c->FieldByName(N("UFNOTA")).IsNull())
        c->FieldByName(N("UFNOTA")).SetValue(end->FieldByName(N("SIGEST")).Value());
    int linha = 0;
    if (n > 1) {
        const Currency numend = c->FieldByName(N("NUMEND")).AsCurrency();
        linha = n - 1;
        for (int i = 0; i < n; ++i) {
            end->SetRecNo(i + 1);
            if (end->FieldByName(N("NUMEND")).AsCurrency() == numend) {
                linha = i;
                break;
            }
        }
        end->SetRecNo(linha + 1);
        // The state of the note follows the address (the combo shows the header's UFNOTA).
        c->FieldByName(N("UFNOTA")).SetValue(end->FieldByName(N("SIGEST")).Value());
    }
    luEnd->setCurrentIndex(linha);
}

void TfrmRegCompras::btnFinanceiroClick()
{
    TZQuery* c = m_dm->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(QStringLiteral("COM"), Txt(c, "CODFIL"), Txt(c, "SEQUEN"));
}

void TfrmRegCompras::btAdicionaClick() { InsereLinhaRateio(1); }

void TfrmRegCompras::btApagaClick() { ApagaLinhaRateio(1); }

void TfrmRegCompras::FicharioChange(int indice)
{
    QWidget* aba = Fichario->widget(indice);
    if (aba == FichaProdutos || aba == FichaServicos) {
        TZQuery* c = m_dm->qrDin_Compra;
        const bool tem = c->Active() && !c->IsEmpty();
        const bool semMoeda = !tem || c->FieldByName(N("CODMOE")).IsNull();
        const bool semData = !tem || c->FieldByName(N("DATCMP")).IsNull();
        QString falta;
        if (semMoeda && semData)
            falta = QStringLiteral("a moeda e a data da compra");
        else if (semMoeda)
            falta = QStringLiteral("a moeda");
        else if (semData)
            falta = QStringLiteral("a data da compra");
        auto volta = [this] {
            const QSignalBlocker b(Fichario);
            Fichario->setCurrentWidget(FichaGeral);
        };
        if (!falta.isEmpty()) {
            MostraMensagem(QStringLiteral("Defina primeiro ") + falta + QStringLiteral(" antes de entrar com os itens."), Aviso(), 1);
            volta();
            return;
        }
        const bool semValor = ArredondaValor(c->FieldByName(N("VLRLIQ")).AsFloat(), 4) == 0
            && ArredondaValor(c->FieldByName(N("VLRBON")).AsFloat(), 4) == 0;
        if (semValor && Txt(c, "FINNFE") != QLatin1String("2")) {
            volta();
            MostraMensagem(QStringLiteral("Informe todos os dados da guia Geral antes de informar os itens."), Aviso(), 1);
            return;
        }
        if (Fichario->currentWidget() == FichaProdutos && gd_Produtos->isEnabled())
            gd_Produtos->setFocus();
        else if (Fichario->currentWidget() == FichaServicos && gd_Servicos->isEnabled())
            gd_Servicos->setFocus();
    }
}

// ---- header fields

void TfrmRegCompras::DBCODFORExit()
{
    if (!DBCODFOR->isEnabled() || CompraAberta)
        return;
    const QString filial = FilialEscolhida();
    const QString codigo = Alinha(DBCODFOR->text(), 6);
    if (codigo.trimmed() == QLatin1String("0") && !PermiteCompraFilial(FilialAtual, filial)) {
        DBCODFOR->clear();
        DBCODFOR->setFocus();
        DBCODFOR->selectAll();
        return;
    }
    if (codigo.trimmed().isEmpty())
        return;
    try {
        ValidaFornecedor(filial, codigo);
    } catch (const EAbort&) {
    }
}

void TfrmRegCompras::DBCODFORCustomDlg()
{
    try {
        ValidaFornecedor(QString(), QString());
    } catch (const EAbort&) {
    }
}

void TfrmRegCompras::ValidaFornecedor(const QString& filial, const QString& codigo)
{
    QString filcli = filial, codcli = codigo;
    bool encontrado = m_dm->AbreCliente(filcli, codcli);
    if (!encontrado) {
        bool escolheu = false;
        {
            TfrmAchaPar busca(this);
            escolheu = busca.LocalizaFornecedor(filcli, codcli);
        }
        // A cancelled search leaves the header as it was.
        if (!escolheu)
            return;
        encontrado = m_dm->AbreCliente(filcli, codcli);
    }
    if (encontrado) {
        TZQuery* cli = m_dm->qrCliente;
        filcli = Txt(cli, "FILCLI");
        codcli = Txt(cli, "CODCLI");
        {
            const QSignalBlocker b(EditFilial);
            const int i = EditFilial->findData(filcli);
            if (i >= 0)
                EditFilial->setCurrentIndex(i);
        }
        {
            const QSignalBlocker b(DBCODFOR);
            DBCODFOR->setText(codcli);
        }
        edRazaoSocial->setText(Txt(cli, "NOMCLI"));
        edNomeFantasia->setText(Txt(cli, "ULTNOM"));
        lbRegimeSimples->setVisible(Txt(cli, "SIMPLE") == QLatin1String("T"));
    }
    // The partner may be one the user may not buy from (an employee); both values are bound.
    TZQuery* q = m_dm->qrDin_TabTemp2;
    const QStringList sqlAntes = q->SQL().Lines();
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT VePagtoFuncionario(CAST(:FILIAL AS VARCHAR(3)), CAST(:CODIGO AS VARCHAR(10))) AS OK FROM DUAL")});
    q->ParamByName(N("FILIAL")).SetAsString(filcli);
    q->ParamByName(N("CODIGO")).SetAsString(codcli);
    bool recusado = false;
    try {
        q->Open();
        recusado = q->FieldByName(N("OK")).AsInteger() == 0;
    } catch (...) {
        q->Close();
        q->SQL().Assign(sqlAntes);
        throw;
    }
    q->Close();
    q->SQL().Assign(sqlAntes);
    if (recusado) {
        MostraMensagem(QStringLiteral("Usuário sem permissão para registrar compras para este parceiro."), Aviso(), 1);
        EditFilial->setFocus();
        throw EAbort(QString());
    }
}

bool TfrmRegCompras::PermiteCompraFilial(const QString& filialLogada, const QString& filialFornecedor)
{
    TZQuery* q = m_dm->qr_Geral;
    q->Close();
    q->SQL().Assign({QStringLiteral("SELECT SUBSTR(A.NUMDOC,1,8) AS EMPRESA_A, SUBSTR(B.NUMDOC,1,8) AS EMPRESA_B"),
                     QStringLiteral("  FROM ZV_CLI A, ZV_CLI B"),
                     QStringLiteral(" WHERE A.FILCLI = :FILIAL_A AND A.CODCLI = '     0'"),
                     QStringLiteral("   AND B.FILCLI = :FILIAL_B AND B.CODCLI = '     0'")});
    q->ParamByName(N("FILIAL_A")).SetAsString(filialLogada);
    q->ParamByName(N("FILIAL_B")).SetAsString(filialFornecedor);
    q->Open();
    const bool outraEmpresa = Txt(q, "EMPRESA_A") != Txt(q, "EMPRESA_B");
    q->Close();
    if (outraEmpresa)
        return true;
    auto parametro = TFabricaParamCfgSistema::CriaParamBoo(m_dm->Conexao(), QStringLiteral("TRANSF_SIS_TERCEIRO"), filialFornecedor,
                                                           QString(), QString(), QString());
    if (parametro && parametro->Valor)
        return true;
    MostraMensagem(QStringLiteral("Não é permitido compras para filiais. Utilize a opção de entrada de transferência no ZiredIri."),
                   Aviso(), 1);
    return false;
}

void TfrmRegCompras::edNroSerieExit() { edNroSerie->setText(edNroSerie->text().trimmed().toUpper()); }

void TfrmRegCompras::edSubserieExit() { edSubserie->setText(Alinha(edSubserie->text(), 3)); }

void TfrmRegCompras::SelecionaEndereco(int linha)
{
    TZQuery* end = m_dm->qrEnd;
    if (!end->Active() || end->IsEmpty() || linha < 0 || linha >= end->RecordCount())
        return;
    end->SetRecNo(linha + 1);
    if (end->FieldByName(N("NUMEND")).IsNull())
        return;
    m_trocandoEndereco = true;
    struct Volta {
        bool& b;
        ~Volta() { b = false; }
    } volta{m_trocandoEndereco};
    TZQuery* c = m_dm->qrDin_Compra;
    EmEdicao(c);
    EmEdicao(m_dm->qr_Produto);
    if (c->State() != TZDataSetState::dsBrowse) {
        c->FieldByName(N("FILEND")).SetValue(end->FieldByName(N("CODFIL")).Value());
        c->FieldByName(N("NUMEND")).SetValue(end->FieldByName(N("NUMEND")).Value());
        c->FieldByName(N("UFNOTA")).SetValue(end->FieldByName(N("SIGEST")).Value());
    }
    luEnd->setCurrentIndex(linha);
}

void TfrmRegCompras::luEndChange()
{
    if (m_trocandoEndereco)
        return;
    SelecionaEndereco(luEnd->currentIndex());
}

void TfrmRegCompras::bdLkCmbDESDOPChange()
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* dop = m_dm->DDOP;
    if (!c->Active() || c->State() == TZDataSetState::dsBrowse || !dop->Active())
        return;
    const int i = bdLkCmbDESDOP->currentIndex();
    if (i < 0 || i >= dop->RecordCount())
        return;
    dop->SetRecNo(i + 1);
    if (!Txt(dop, "CODTAB").trimmed().isEmpty())
        c->FieldByName(N("CODDOP")).SetValue(dop->FieldByName(N("CODTAB")).Value());
}

void TfrmRegCompras::edValorLiqExit()
{
    // The defaults of the purchase's own account, on whatever row the account list was left.
    TZQuery* pag = m_dm->PagCompra;
    if ((!pag->Active() || pag->IsEmpty()) && m_dm->PosicionaContaCompra())
        m_dm->SrcCompraDataChange(QStringLiteral("TITCTA"));
    SugereContaContabil();
}

void TfrmRegCompras::btAvisoDESPARClick()
{
    const QString quebra = QStringLiteral("\n\r");
    MostraMensagem(QStringLiteral("Despesas que não estão na nota mas que influenciam no custo da mercadoria.") + quebra
                       + QStringLiteral("Ex.: Pagamento de pedágios, mão de obra para descarga, combustíveis para transporte próprio. ")
                       + quebra + QStringLiteral("Despesas inclusas na parcela serão adicionadas nas parcelas da compra.") + quebra
                       + QStringLiteral("Despesas avulsas somente influenciará no custo de reposição."),
                   Aviso(), 1);
}

void TfrmRegCompras::btCalculaClick()
{
    TZQuery* itens = m_dm->qr_Produto;
    TZQuery* c = m_dm->qrDin_Compra;
    if (!itens->Active() || !c->Active() || c->IsEmpty())
        return;
    itens->DisableControls();
    const TZBookmark marca = itens->GetBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (itens->FieldByName(N("OLDCODFIL")).IsNull())
                continue;
            itens->Edit();
            const double qtd = itens->FieldByName(N("QTDMOV")).AsFloat();
            DivisorQtdMov = ArredondaValor(qtd, 4) > 0 ? qtd : 1;
            const double valor = ConverteMoeda(Txt(itens, "CODMOEPED"), Txt(c, "CODMOE"), c->FieldByName(N("DATCMP")).AsDateTime(),
                                               itens->FieldByName(N("VLRUNIPED")).AsFloat() * DivisorQtdMov);
            TZField& movimento = itens->FieldByName(N("VLRMOV"));
            movimento.SetValue(valor);
            // The item's rules follow the new net value as they follow a typed one (ICMS base
            // and value, IPI, PIS/COFINS, ST, the footers).
            gd_ProdutosFieldChanged(movimento.Index());
            itens->Post();
            repaint();
        }
    } catch (...) {
        itens->GotoBookmark(marca);
        itens->EnableControls();
        throw;
    }
    itens->GotoBookmark(marca);
    itens->EnableControls();
}

void TfrmRegCompras::SugereContaContabil()
{
    TZQuery* contas = m_dm->ContasContabeis;
    TZQuery* c = m_dm->qrDin_Compra;
    if (!contas->Active())
        contas->Open();
    if (!contas->IsEmpty()) {
        // The percentages follow the new net value.
        const Currency liquido = c->Active() && !c->IsEmpty() ? c->FieldByName(N("VLRLIQ")).AsCurrency() : Currency();
        for (contas->First(); !contas->Eof(); contas->Next()) {
            contas->Edit();
            contas->FieldByName(N("VLRRAT"))
                .SetValue((liquido * contas->FieldByName(N("VIRTUAL")).AsCurrency() / Currency::DoInteiro(100)).ParaVariant());
            contas->Post();
        }
        contas->First();
        RateioUpdateFooter(2);
        return;
    }
    TZQuery* cfg = m_dm->qrCFG;
    if (!cfg->Active())
        cfg->Open();
    if (cfg->IsEmpty())
        return;
    TZQuery* cta = m_dm->CTA;
    if (!cta->Active())
        cta->Open();
    if (!cta->Locate(QStringList{N("CODFIL"), N("SEQUEN"), N("TIPCTA")},
                     QVariantList{cfg->FieldByName(N("FILCTA_MER_REV")).Value(), cfg->FieldByName(N("SEQCTA_MER_REV")).Value(),
                                  cfg->FieldByName(N("TIPCTA_MER_REV")).Value()}))
        return;
    contas->Append();
    contas->FieldByName(N("FILCTA")).SetValue(cta->FieldByName(N("CODFIL")).Value());
    contas->FieldByName(N("SEQCTA")).SetValue(cta->FieldByName(N("SEQUEN")).Value());
    contas->FieldByName(N("TIPCTA")).SetValue(cta->FieldByName(N("TIPCTA")).Value());
    contas->FieldByName(N("TITCTA")).SetValue(cta->FieldByName(N("TITCTA")).Value());
    contas->FieldByName(N("DESCTA")).SetValue(cta->FieldByName(N("TITCTA")).Value());
    contas->FieldByName(N("VLRRAT")).SetValue(c->Active() && !c->IsEmpty() ? c->FieldByName(N("VLRLIQ")).Value() : QVariant(0));
    contas->FieldByName(N("VIRTUAL")).SetValue(100);
    contas->Post();
    RateioUpdateFooter(2);
}

// ---- closing

bool TfrmRegCompras::FormCloseQuery()
{
    if (ConsultaFechamentoDesligada || !m_dm->AlteracoesPendentes() || !btOk->isEnabled())
        return true;
    const int r = MostraMensagem(QStringLiteral("Foram alterados dados da compra. Deseja gravar as alterações antes de sair da tela?"),
                                 Aviso(), 4);
    {
        const QSignalBlocker b(Fichario);
        Fichario->setCurrentWidget(FichaGeral);
    }
    if (r == idYes)
        return GravaCompra() == 1;
    if (r == idNo) {
        repaint();
        return true;
    }
    return false;
}

void TfrmRegCompras::closeEvent(QCloseEvent* e)
{
    if (!m_falhaAbertura && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

void TfrmRegCompras::FormClose()
{
    if (m_fechado)
        return;
    m_fechado = true;
    // A cell editor still open is dropped before its dataset closes (nothing is saved now).
    for (TZGrade* g : findChildren<TZGrade*>()) {
        const QModelIndex i = g->currentIndex();
        if (QWidget* editor = i.isValid() ? g->indexWidget(i) : nullptr)
            emit g->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    delete ReferenciasXML;
    ReferenciasXML = nullptr;
    delete LinhasXML;
    LinhasXML = nullptr;
    if (m_dm) {
        for (TZQuery* q : {m_dm->qrDin_Compra, m_dm->qr_Produto, m_dm->qr_Servicos, m_dm->PagCompra})
            if (q->Active())
                q->CancelUpdates();
        m_dm->FechaTabelasJanela();
    }
    pn_FundoAjuda->setVisible(false);
}

// ---- opening a purchase

namespace {
TZField& F(TZQuery* q, const char* campo) { return q->FieldByName(N(campo)); }

void Forca(TZQuery* q, const QString& campo, const QVariant& valor) { TdmRegCompras::DefineForcado(*q, campo, valor); }

// Puts a row in edit unless it is being edited or inserted.
void EmEdicaoSeNecessario(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
}

void PostaSeNecessario(TZQuery* q)
{
    if (q->State() == TZDataSetState::dsEdit || q->State() == TZDataSetState::dsInsert)
        q->Post();
}

QStringList Nomes(const char* lista)
{
    QStringList l;
    for (const QString& c : QString::fromLatin1(lista).split(QLatin1Char(','), Qt::SkipEmptyParts))
        l << c.trimmed();
    return l;
}

bool NaLista(const QStringList& lista, const QString& campo)
{
    return lista.contains(campo, Qt::CaseInsensitive);
}

QString TextoMoeda(Currency v) { return FormatFloat(QStringLiteral("#,##0.00"), v.ParaReal()); }

// The entry columns of the item grids (writable once the columns are locked).
const char* const EntradaProdutos =
    "VIRTUAL, NUMITE, CODMOE, REFPRO, VALCON, QTDCOM, VLRDES, REDITE, REDITEDIF, VLRMOV, VLRUNI, SALDO, IPIITE, VLRIPI,"
    "VLRIPI_ITEM, ICMITE, ICMITEDIF, IPIFRE, BASICM, BASICMDIF, VLRICM, VLRICMDIF, OUTICM, OUTICMDIF, ISEICM, ISEICMDIF,"
    "CODCFO, DESCFO, REPASE, ICMTIP, DESDOM, VLRBRU_TOT, VLRBRU_UNI, PERDES_BRU, PERDES, VLRITE_UNI, VLRITE, VLRDES_TOT,"
    "PERDES_TOT, RETSUB, ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, ICO_OUTTAX, MVACOM, MVACOMDIF, VLRPIS, VLRCOF, DESORI, CODORI,"
    "CODFCI, CODCST, OLDREFPRO, BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF, ICMVEN, ICMVENDIF, RED_ST, RED_STDIF, PERPIS, PERCOF,"
    "SITPIS, SITIPI, SITCOF, CODNCM, CODCSTDIF, PAUTAF, CFOP_GeraCredito, BASISS, PERISS, VLRISS, FILLOT, SEQLOT,"
    "INCONSISTENCIA_ITEM, BASICMAGR, ALIICMAGR, VLRICMAGR, CSTXML, PERDIF, VLRDIF, BASFCP, PERFCP, VLRFCP, BASFCP_ST,"
    "PERFCP_ST, VLRFCP_ST, BASFCP_RET, PERFCP_RET, VLRFCP_RET";
const char* const EntradaServicos =
    "VIRTUAL, CODFIL, SEQUEN, NUMITE, CODMOE, REFPRO, QTDCOM, VLRDES, REDITE, REDITEDIF, VLRMOV, VLRUNI, SALDO, IPIITE,"
    "VLRIPI, VLRIPI_ITEM, ICMITE, ICMITEDIF, IPIFRE, BASICM, BASICMDIF, VLRICM, VLRICMDIF, OUTICM, OUTICMDIF, ISEICM,"
    "ISEICMDIF, CODCFO, DESCFO, REPASE, ICMTIP, DESDOM, VLRBRU_TOT, VLRBRU_UNI, PERDES_BRU, PERDES, VLRITE_UNI, VLRITE,"
    "VLRDES_TOT, PERDES_TOT, RETSUB, ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, ICO_OUTTAX, MVACOM, MVACOMDIF, VLRPIS, VLRCOF,"
    "DESORI, CODORI, CODCST, OLDREFPRO, BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF, ICMVEN, ICMVENDIF, RED_ST, RED_STDIF, PERPIS,"
    "PERCOF, SITPIS, SITIPI, SITCOF, CODNCM, CODCSTDIF, PAUTAF, CFOP_GeraCredito, BASISS, PERISS, VLRISS";
// The fiscal columns a stored purchase may still correct.
const char* const FiscaisProdutos =
    "CODCST, NUMITE, CODMOE, DESORI, DESCFO, ICMTIP, BASICM, BASICMDIF, VLRICM, VLRICMDIF, ICMITE, ICMITEDIF, RETSUB,"
    "OUTICM, ISEICM, OUTICMDIF, ISEICMDIF, VLRIPI_ITEM, IPIITE, MVACOM, MVACOMDIF, RED_ST, RED_STDIF, BASSUB, BASSUBDIF,"
    "VLR_ST, VLR_STDIF, ICMVEN, ICMVENDIF, PERPIS, PERCOF, BASPIS, BASCOF, SITPIS, SITIPI, SITCOF, CODNCM, CODCSTDIF, PAUTAF,"
    "CFOP_GeraCredito, BASISS, PERISS, VLRISS, FILLOT, SEQLOT, NUMLOT, BASICMAGR, ALIICMAGR, VLRICMAGR, CODFCI, BASFCP,"
    "PERFCP, VLRFCP, BASFCP_ST, PERFCP_ST, VLRFCP_ST, BASFCP_RET, PERFCP_RET, VLRFCP_RET";
const char* const FiscaisServicos =
    "CODCST, CODFIL, SEQUEN, NUMITE, CODMOE, DESORI, DESCFO, ICMTIP, BASICM, BASICMDIF, VLRICM, VLRICMDIF, ICMITE,"
    "ICMITEDIF, RETSUB, OUTICM, ISEICM, OUTICMDIF, ISEICMDIF, VLRIPI_ITEM, IPIITE, MVACOM, MVACOMDIF, RED_ST, RED_STDIF,"
    "BASSUB, BASSUBDIF, VLR_ST, VLR_STDIF, ICMVEN, ICMVENDIF, PERPIS, PERCOF, BASPIS, BASCOF, SITPIS, SITIPI, SITCOF, CODNCM,"
    "CODCSTDIF, PAUTAF, CFOP_GeraCredito";
const char* const ComPermissaoFiscais = "CODCFO, REDITE, REDITEDIF";

std::function<void(TfrmRegCompras&)> g_importaNFe;

void DefineLeitura(TZQuery* q, const QStringList& campos, bool somenteLeitura)
{
    for (const QString& c : campos)
        if (TZField* f = q->FindField(c))
            f->ReadOnly = somenteLeitura;
}

void TodosLeitura(TZQuery* q, bool somenteLeitura)
{
    for (const QString& c : q->NomesCamposDados())
        q->FieldByName(c).ReadOnly = somenteLeitura;
}
} // namespace

void DefineImportacaoNFe(std::function<void(TfrmRegCompras&)> importa) { g_importaNFe = std::move(importa); }

void TfrmRegCompras::FechaBusca()
{
    m_dm->qrDin_Compra->Close();
    m_dm->DDOP->Close();
    FechaAjuda();
}

// What the steps of a purchase's load share: the key typed (or chosen in the search) and
// what the load found out on its way.
struct TfrmRegCompras::TCargaCompra {
    QString filfor, codforDigitado, codfor, codser, subser, numnot;
    bool porChave = false;
    bool perguntar = false, novaSobreCancelada = false;
    bool editavel = false, p35 = false;
};

bool TfrmRegCompras::CarregaCompra(const QString& codfilEscolhida, const QString& sequenEscolhida)
{
    LimpaEstadoCarga(); // 1.
    // 2. Never over an open purchase.
    if (CompraAberta)
        return true;
    TCargaCompra k;
    PreparaCargaCompra(k, sequenEscolhida); // 3.
    if (!ConfereChaveCarga(k)) // 4.
        return false;
    AbreCompraDaChave(k, codfilEscolhida, sequenEscolhida); // 5.
    if (!ConfereDocumentoDaChave(k)) // 6. - 7.
        return false;
    if (!EscolheCompraDaNota(k)) // 8.
        return false;
    // 9.
    if (!m_dm->qrCliente->Active())
        m_dm->AbreCliente(k.filfor, k.codfor);
    if (const std::optional<bool> fim = AbreOuIniciaCompra(k)) // 10. and 11.
        return *fim;
    k.editavel = CompraNova;
    k.p35 = P35();
    HabilitaCompraCarregada(k); // 12. - 18.
    AbreItensCarregados(k); // 19. - 24.
    AbreParcelasCarregadas(); // 26.
    MostraTipoNotaCarregada(k); // 27. - 28.
    if (!ResgataItensCancelados(k)) // 29.
        return false; // the action ends here; the new purchase stays open without items
    AjustaFiscaisCarregados(k); // 30. - 31.
    return true;
}

// 1.
void TfrmRegCompras::LimpaEstadoCarga()
{
    for (QWidget* w : std::initializer_list<QWidget*>{edValorTotal, dbTOT_VLRDES, edOutrasTaxas}) {
        DefineSomenteLeituraControle(w, true);
        Pinta(w, TCor::SomenteLeitura);
    }
    TemParcelaPaga = false;
    Gravando = false;
    EstornaCustos = false;
}

// 3.
void TfrmRegCompras::PreparaCargaCompra(TCargaCompra& k, const QString& sequenEscolhida)
{
    TZQuery* c = m_dm->qrDin_Compra;
    PedidoVinculado = false;
    ContadorItensPedido = 0;
    for (TZQuery* q : {c, m_dm->qr_Produto, m_dm->qr_Servicos, m_dm->PagCompra})
        if (q->Active())
            q->CancelUpdates();
    m_dm->DescartaRateios();
    c->Close();
    FechaAjuda();
    if (!m_dm->DDOP->Active())
        m_dm->DDOP->Open();
    k.filfor = FilialEscolhida().trimmed();
    k.codforDigitado = DBCODFOR->text();
    k.codfor = Alinha(k.codforDigitado, 6);
    k.codser = edNroSerie->text().trimmed().toUpper();
    k.subser = edSubserie->text();
    k.numnot = Alinha(edNroNota->text(), 9);
    k.porChave = !sequenEscolhida.trimmed().isEmpty();
    m_dm->MontaSQLCompra(k.porChave, k.subser.trimmed().isEmpty());
}

// 4.
bool TfrmRegCompras::ConfereChaveCarga(const TCargaCompra& k)
{
    if (k.filfor.isEmpty() || k.codforDigitado.trimmed().isEmpty() || k.codser.isEmpty() || edNroNota->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Dados incompletos."), QStringLiteral("Erro"), 0);
        EditFilial->setFocus();
        return false;
    }
    return true;
}

// 5.
void TfrmRegCompras::AbreCompraDaChave(const TCargaCompra& k, const QString& codfilEscolhida, const QString& sequenEscolhida)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString& filfor = k.filfor;
    const QString& codfor = k.codfor;
    const QString& codser = k.codser;
    const QString& subser = k.subser;
    const QString& numnot = k.numnot;
    const bool porChave = k.porChave;
    LeParametroComprasSemLote();
    ck_ConfereItens->setEnabled(false);
    if (porChave) {
        c->ParamByName(N("CODFIL")).SetAsString(codfilEscolhida);
        c->ParamByName(N("SEQUEN")).SetAsString(sequenEscolhida);
    } else {
        c->ParamByName(N("FILFOR")).SetAsString(filfor);
        c->ParamByName(N("CODFOR")).SetAsString(codfor);
        c->ParamByName(N("CODSER")).SetAsString(codser);
        c->ParamByName(N("NUMNOT")).SetAsString(numnot);
        if (!subser.trimmed().isEmpty())
            c->ParamByName(N("SUBSER")).SetAsString(Alinha(subser, 3));
    }
    c->Open();
    FilialCancelada.clear();
    SequenciaCancelada.clear();
    NovoDocumentoBusca = false;
}

// 6. - 7.: a new note, or the rows found for it.
bool TfrmRegCompras::ConfereDocumentoDaChave(TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString& filfor = k.filfor;
    const QString& codforDigitado = k.codforDigitado;
    const QString& codfor = k.codfor;
    const QString& codser = k.codser;
    const QString& subser = k.subser;
    const QString& numnot = k.numnot;
    const bool porChave = k.porChave;
    bool& perguntar = k.perguntar;
    bool& novaSobreCancelada = k.novaSobreCancelada;
    if (c->IsEmpty() && !porChave) {
        // 6.
        QString tipo;
        if (ObtemTipoDocumentoCompra(filfor, codforDigitado, codser, subser, numnot, tipo)) {
            FechaBusca();
            MostraMensagemSimples(QStringLiteral("Este documento já existe como ") + tipo);
            btBusca->setEnabled(true);
            return false;
        }
        TZQuery* cli = m_dm->qrCliente;
        if (!cli->Active() || cli->IsEmpty() || Txt(cli, "FILCLI") != filfor || Txt(cli, "CODCLI") != codfor)
            m_dm->AbreCliente(filfor, codfor);
        if (!cli->IsEmpty() && F(cli, "SIGNAT").AsInteger() < 0) {
            MostraMensagem(QStringLiteral("Não se pode registrar compras para um fornecedor desativado."), QStringLiteral("Erro"), 0);
            FechaBusca();
            btBusca->setEnabled(true);
            return false;
        }
    } else if (!porChave) {
        // 7. One row per branch.
        c->First();
        if (!F(c, "SEQCAN").IsNull() && !Txt(c, "SEQCAN").trimmed().isEmpty()) {
            FilialCancelada = Txt(c, "CODFIL");
            SequenciaCancelada = Txt(c, "SEQUEN");
            (CompraDeNFe ? novaSobreCancelada : perguntar) = true;
        }
        c->Next();
        if (!c->Eof())
            perguntar = true; // the note is in more than one branch
        c->First();
    } else if (c->IsEmpty()) {
        // The purchase chosen in the search is gone.
        FechaBusca();
        btBusca->setEnabled(true);
        return false;
    }
    return true;
}

// 8.
bool TfrmRegCompras::EscolheCompraDaNota(const TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString& filfor = k.filfor;
    const QString& codfor = k.codfor;
    const QString& codser = k.codser;
    const QString& subser = k.subser;
    const QString& numnot = k.numnot;
    const bool perguntar = k.perguntar;
    if (perguntar && P35()) {
        QString fil, seq, ff = filfor, cf = codfor, cs = codser, ss = subser, nn = numnot;
        bool confirmou = false;
        {
            TfrmAchaCom busca(this);
            confirmou = busca.LocalizaCompraNota(fil, seq, ff, cf, cs, ss, nn);
            NovoDocumentoBusca = confirmou && busca.ReprocessaNota;
        }
        if (!confirmou) {
            FechaBusca();
            btBusca->setEnabled(true);
            EditFilial->setFocus();
            return false;
        }
        m_dm->MontaSQLCompra(true);
        c->ParamByName(N("CODFIL")).SetAsString(fil);
        c->ParamByName(N("SEQUEN")).SetAsString(seq);
        if (!m_dm->DDOP->Active())
            m_dm->DDOP->Open();
        c->Open();
        if (!FilialCancelada.isEmpty() && NovoDocumentoBusca && !CompraDeNFe) {
            if (MostraMensagem(QStringLiteral("Deseja resgatar itens da nota cancelada?"), QStringLiteral("Confirmação"), 3) == idYes) {
                if (!m_dm->CompraTemItens(FilialCancelada, SequenciaCancelada))
                    MostraMensagem(QStringLiteral("Itens não encontrados"), QStringLiteral("Erro"), 0);
            } else {
                FilialCancelada.clear();
                SequenciaCancelada.clear();
            }
        }
    }
    return true;
}

// 10. and 11.: the new purchase, or the one read prepared; the load's answer when it ends here.
std::optional<bool> TfrmRegCompras::AbreOuIniciaCompra(const TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const bool novaSobreCancelada = k.novaSobreCancelada;
    const bool vazia = c->IsEmpty();
    if ((vazia || novaSobreCancelada) && P35()) {
        if (!NovaCompra(frmImportacaoNFE ? frmImportacaoNFE->ObtemXMLNFe() : nullptr)) {
            // Inclusion switched off or the series refused: no purchase is left open.
            FechaBusca();
            btBusca->setEnabled(true);
            return false;
        }
    } else if (vazia) {
        // Nothing to show to a reader.
        FechaBusca();
        btBusca->setEnabled(true);
        return false;
    } else {
        if (EdicaoDesligada(m_dm->qr_IED, "ALTERA")) {
            // The purchase stays read into the header query, nothing else prepared; the
            // action itself goes on (the delivery address follows an open header query).
            MostraMensagem(QStringLiteral("Não é possível alterar compras."), Aviso(), 0);
            return true;
        }
        InicializaContasContabeis();
        TZQuery* contas = m_dm->ContasContabeis;
        if (!contas->IsEmpty()) {
            if (!m_dm->CTA->Active())
                m_dm->CTA->Open();
            m_dm->CTA->Locate(QStringList{N("CODFIL"), N("SEQUEN"), N("TIPCTA")},
                              QVariantList{F(contas, "FILCTA").Value(), F(contas, "SEQCTA").Value(), F(contas, "TIPCTA").Value()});
            CalculaPercentuaisDeContas();
        }
        ModoCompra = QStringLiteral("E");
        InicializaCentroDeCustos();
        if (!m_dm->qrDin_CentroDeCusto->IsEmpty())
            CalculaPercentuaisDeCustos();
        InicializaCentroDeResultados();
        if (!m_dm->CentroDeResultados->IsEmpty())
            CalculaPercentuaisDeResultados();
        CompraNova = false;
    }
    return std::nullopt;
}

// 12. - 18.
void TfrmRegCompras::HabilitaCompraCarregada(const TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const QString& codforDigitado = k.codforDigitado;
    const bool editavel = k.editavel;
    const bool p35 = k.p35;
    // 12. (The freight apportioning button, the views comparison and the referenced-note
    // buttons join this list when the window gets them.)
    for (QWidget* w : std::initializer_list<QWidget*>{btIncluiItem, btExcluiItem, btCalcula, btIncluiParcela, btExcluiParcela,
                                                      btSugereParcela, bt_EditarNFE, btIncluiServico, btExcluiServico,
                                                      ckSemCompromisso, ck_TipoRateio})
        w->setEnabled(editavel);
    // 13.
    FichaGeral->setEnabled(p35 && (editavel || Txt(c, "FLGEST") != QLatin1String("D")));
    // 14.
    cbAtuCus->setEnabled(editavel && (codforDigitado.trimmed() != QLatin1String("0") || RaizCNPJDiferente()));
    // 15.
    DefineSomenteLeituraControle(DBNATURE, !editavel);
    btDesativa->setText(QStringLiteral("&Cancela"));
    TotalParcelas = 0;
    // 16. - 18.
    FormataCabecalhoCarregado();
    MostraSituacaoCompra();
    if (Txt(c, "RATEIO_FRETE") == QLatin1String("P"))
        rbRateioPeso->setChecked(true);
    else if (Txt(c, "RATEIO_FRETE") == QLatin1String("V"))
        rbRateioValor->setChecked(true);
}

// 19. - 24.
void TfrmRegCompras::AbreItensCarregados(const TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const bool editavel = k.editavel;
    const bool p35 = k.p35;
    // 19. The items come with their product's current NCM (CODNCM, OLD_CODNCM).
    TZQuery* forn = m_dm->Fornecedor;
    forn->Close();
    forn->ParamByName(N("FILFOR")).SetValue(F(c, "FILFOR").Value());
    forn->ParamByName(N("CODFOR")).SetValue(F(c, "CODFOR").Value());
    forn->Open();
    m_dm->MontaSQLProdutos(TipoBancoSessao);
    m_dm->MontaSQLServicos(TipoBancoSessao);
    m_dm->FormataCamposItens(MostraRepasse);
    TZQuery* refs = m_dm->qr_COMXCOM;
    refs->Close();
    refs->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
    refs->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
    refs->Open();
    ConfiguraCampoNumerico(&F(refs, "VLRLIQ"), 12, 2, false, 0);
    // 21.
    SequenciaItem = m_dm->qr_Produto->RecordCount();
    // 22.
    TodosLeitura(m_dm->qr_Produto, !editavel);
    TodosLeitura(m_dm->qr_Servicos, !editavel);
    if (p35) {
        DefineLeitura(m_dm->qr_Produto, Nomes("CODCST, ICMTIP, DESCFO, DESORI, DESDOM, SITCOF, SITPIS, CODNCM, BASISS, VLRISS, PERISS, CSTXML"), false);
        DefineLeitura(m_dm->qr_Servicos, Nomes("SITCOF, SITPIS, CODCST, ICMTIP, DESCFO, CODORI, CODNCM"), false);
    }
    // 23.
    AbreLotesItens();
    btVisualizarLotes->setEnabled(ModoCompra == QLatin1String("E") && ExisteItemComLote());
    TodosLeitura(refs, true);
    DefineLeitura(refs, {N("VIRTUAL")}, !editavel);
    // 24.
    if (editavel)
        BloqueiaCamposItens(true);
    else
        LiberaCamposFiscais();
}

// 26.
void TfrmRegCompras::AbreParcelasCarregadas()
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* pag = m_dm->PagCompra;
    pag->Close();
    pag->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
    pag->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
    pag->Open();
    SequenciaParcela = pag->RecordCount();
    pag->DisableControls();
    for (pag->First(); !pag->Eof(); pag->Next())
        if (Txt(pag, "FLGEST") == QLatin1String("P")) {
            TemParcelaPaga = true;
            break;
        }
    pag->First();
    pag->EnableControls();
    if (!pag->IsEmpty())
        RenumeraLinhas(0);
    ConfiguraCampoNumerico(&F(pag, "VLRPAR"), 12, 2, false, 0);
    GridParcelasUpdateFooter();
}

// 27. - 28.
void TfrmRegCompras::MostraTipoNotaCarregada(const TCargaCompra& k)
{
    TZQuery* c = m_dm->qrDin_Compra;
    const bool editavel = k.editavel;
    const bool soBonificacao = ArredondaValor(F(c, "VLRLIQ").AsFloat(), 4) == 0 && ArredondaValor(F(c, "VLRBON").AsFloat(), 4) > 0;
    const bool notaFiscal = soBonificacao || (Txt(c, "NOTESP") == QLatin1String("T") && Txt(c, "TIPNOT") == QLatin1String("N"));
    {
        const QSignalBlocker a(rbNotaFiscal), b(rbNFFatura);
        (notaFiscal ? rbNotaFiscal : rbNFFatura)->setChecked(true);
    }
    ckSemCompromissoClick();
    // 28. (after the radio's handler, which posts the header of a "Nota Fiscal")
    EmEdicao(c);
    DefineModoTela(true, editavel);
    DefineCoresCabecalho(true, editavel);
    if (m_dm->qrCliente->Active() && !m_dm->qrCliente->IsEmpty()) {
        edRazaoSocial->setText(Txt(m_dm->qrCliente, "NOMCLI"));
        edNomeFantasia->setText(Txt(m_dm->qrCliente, "ULTNOM"));
        lbRegimeSimples->setVisible(Txt(m_dm->qrCliente, "SIMPLE") == QLatin1String("T"));
    }
    MostraListasCabecalho();
}

// 29. The rescue of the cancelled note's items; false ends the load.
bool TfrmRegCompras::ResgataItensCancelados(const TCargaCompra& k)
{
    const bool p35 = k.p35;
    if (!FilialCancelada.isEmpty() && NovoDocumentoBusca) {
        if (!ResgataItensCompra(FilialCancelada, SequenciaCancelada))
            return false;
        TZQuery* itens = m_dm->qr_Produto;
        itens->DisableControls();
        for (itens->First(); !itens->Eof(); itens->Next())
            if (!Txt(itens, "OLDCODFIL").trimmed().isEmpty() && p35)
                RevinculaItemPedido();
        itens->First();
        itens->EnableControls();
    }
    return true;
}

// 30. - 31.
void TfrmRegCompras::AjustaFiscaisCarregados(const TCargaCompra& k)
{
    const bool editavel = k.editavel;
    // 30. The branch's PIS/COFINS regime and rates (the header's COMCOF and COMPIS, which an
    // item's PIS/COFINS takes when it has no rate of its own).
    ConfiguraPISCOFINSFilial();
    AjustaNATBCC(m_dm->qr_Produto);
    AjustaNATBCC(m_dm->qr_Servicos);
    // 31.
    if (CompraDeNFe) {
        DefineSomenteLeituraControle(DBFINNFE, true);
        Pinta(DBFINNFE, TCor::SomenteLeitura);
    } else {
        bt_EditarNFE->setVisible(!editavel);
        DefineSomenteLeituraControle(DBFINNFE, !editavel);
        Pinta(DBFINNFE, editavel ? TCor::Editavel : TCor::SomenteLeitura);
    }
}

void TfrmRegCompras::FormataCabecalhoCarregado()
{
    TZQuery* c = m_dm->qrDin_Compra;
    const auto formata = [c](const char* campos, int digitos, int decimais, bool negativa = false) {
        for (const QString& n : Nomes(campos))
            if (TZField* f = c->FindField(n))
                ConfiguraCampoNumerico(f, digitos, decimais, negativa, 0);
    };
    formata("QTDTOT, VLRIPI, OUTTAX, VLRFRE, SUBSTT, BASSUB, ICMFRE, VLRLIQ, VLTXJU, VLTXMU, BASRET, VLRRET, VLRNOT,"
            "VLRNOT_SUBSTT, VLRTOT, TOT_VLRDES, DESPAR, OUTDES, VLRPIS, VLRCOF, VLRSRV, FCP_ST", 12, 2);
    formata("DESCON", 12, 2, true);
    formata("VLRBON", 14, 2);
    formata("PERFRE", 5, 2);
}

void TfrmRegCompras::MostraSituacaoCompra()
{
    const QString flgest = Txt(m_dm->qrDin_Compra, "FLGEST");
    if (flgest == QLatin1String("Q")) {
        CarregaImagemForm(FlagCom, 50, 24);
        FlagCom->setToolTip(QStringLiteral("Esta compra já foi quitada."));
    } else if (flgest == QLatin1String("A")) {
        CarregaImagemForm(FlagCom, 24, 24);
        FlagCom->setToolTip(QStringLiteral("Esta compra está em aberto."));
    } else {
        CarregaImagemForm(FlagCom, 9, 24);
        FlagCom->setToolTip(QStringLiteral("Esta compra foi cancelada."));
    }
}

bool TfrmRegCompras::RaizCNPJDiferente()
{
    TZQuery* q = m_dm->qr_fil;
    q->Close();
    q->ParamByName(N("CODFIL")).SetAsString(FilialAtual);
    q->Open();
    const QString sessao = Txt(q, "CNPJ");
    q->Close();
    q->ParamByName(N("CODFIL")).SetAsString(FilialEscolhida());
    q->Open();
    const QString fornecedor = Txt(q, "CNPJ");
    q->Close();
    return sessao != fornecedor;
}

void TfrmRegCompras::LeParametroComprasSemLote()
{
    auto p = TFabricaParamCfgSistema::CriaParamBoo(m_dm->Conexao(), QStringLiteral("COMPRAS_SEM_LOTE"), FilialAtual, QString(),
                                                   QString(), edNroSerie->text().trimmed().toUpper());
    ComprasSemLote = p && p->Valor;
}

void TfrmRegCompras::AbreLotesItens()
{
    TZQuery* q = m_dm->qrItemxLote;
    TZQuery* c = m_dm->qrDin_Compra;
    q->Close();
    q->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
    q->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
    q->Open();
    ConfiguraCampoNumerico(&F(q, "QTDMOV"), 10, 0, false, 0);
    ConfiguraCampoNumerico(&F(q, "PERABA"), 5, 2, false, 0);
}

bool TfrmRegCompras::ExisteItemComLote()
{
    TZQuery* itens = m_dm->qr_Produto;
    const TZBookmark marca = itens->GetBookmark();
    itens->DisableControls();
    bool existe = false;
    try {
        for (itens->First(); !itens->Eof() && !existe; itens->Next())
            existe = Txt(itens, "USALOT") == QLatin1String("T") && Txt(itens, "LOTONL") == QLatin1String("T");
    } catch (...) {
        itens->GotoBookmark(marca);
        itens->EnableControls();
        throw;
    }
    itens->GotoBookmark(marca);
    itens->EnableControls();
    return existe;
}

void TfrmRegCompras::BloqueiaCamposItens(bool bloqueia)
{
    const QStringList entradaProdutos = Nomes(EntradaProdutos) + (lbRegimeSimples->isVisibleTo(this) && RegimeTributarioFilial != QLatin1String("S")
                                                                       ? Nomes("PERCRESN, VLRCRESN")
                                                                       : QStringList());
    const QStringList entradaServicos = Nomes(EntradaServicos);
    for (auto [q, entrada] : {std::pair<TZQuery*, const QStringList*>{m_dm->qr_Produto, &entradaProdutos},
                              std::pair<TZQuery*, const QStringList*>{m_dm->qr_Servicos, &entradaServicos}}) {
        if (!q->Active())
            continue;
        const bool desabilitou = !q->ControlsDisabled();
        if (desabilitou)
            q->DisableControls();
        for (const QString& c : q->NomesCamposDados()) {
            if (!bloqueia)
                q->FieldByName(c).ReadOnly = false;
            else if (c.compare(QLatin1String("NATBCC"), Qt::CaseInsensitive) != 0)
                q->FieldByName(c).ReadOnly = !NaLista(*entrada, c);
        }
        if (desabilitou)
            q->EnableControls();
    }
}

void TfrmRegCompras::LiberaCamposFiscais()
{
    const bool p35 = P35();
    DefineLeitura(m_dm->qr_Produto, Nomes(FiscaisProdutos), false);
    DefineLeitura(m_dm->qr_Servicos, Nomes(FiscaisServicos), false);
    if (p35) {
        DefineLeitura(m_dm->qr_Produto, Nomes(ComPermissaoFiscais), false);
        DefineLeitura(m_dm->qr_Servicos, Nomes(ComPermissaoFiscais), false);
    }
}

// ---- the note number

void TfrmRegCompras::edNroNotaExit()
{
    if (CompraAberta || !edNroNota->isEnabled())
        return;
    const QString filfor = FilialEscolhida().trimmed();
    if (m_dm->ContaComprasNota(filfor, DBCODFOR->text(), edNroNota->text(), edSubserie->text()) > 0) {
        ValidaNumeroNota();
        return;
    }
    if (!P35()) {
        MostraMensagem(QStringLiteral("Usuário não tem permissão para \"35 - Digitar Compras\"!"), Aviso(), 1);
        edNroNota->setFocus();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja importar o arquivo XML de uma nota de compra?"), QStringLiteral("Confirmação"), 3) == idYes) {
        if (g_importaNFe)
            g_importaNFe(*this);
        else
            btImportarClick();
        return;
    }
    ValidaNumeroNota();
}

void TfrmRegCompras::ValidaNumeroNota()
{
    const QString numero = NumeroNotaCompra(edNroNota->text());
    {
        const QSignalBlocker b(edNroNota);
        edNroNota->setText(numero);
    }
    if (!numero.trimmed().isEmpty())
        BuscaCompraFornecedor();
    else if (!CompraDeNFe) {
        MostraMensagem(QStringLiteral("Informe o número da nota."), QStringLiteral("Atenção"), 0);
        DBCODFOR->setFocus();
    }
}

void TfrmRegCompras::BuscaCompraFornecedor()
{
    // 1. - 3.
    QString filcli = FilialEscolhida().trimmed(), codcli = Alinha(DBCODFOR->text(), 6);
    bool achou = false;
    {
        TfrmAchaPar busca(this);
        achou = busca.LocalizaFornecedor(filcli, codcli);
    }
    if (!achou) {
        MostraMensagem(QStringLiteral("Fornecedor Incorreto."), Aviso(), 1);
        if (EditFilial->isEnabled()) {
            EditFilial->setFocus();
        }
        return;
    }
    {
        const QSignalBlocker b(EditFilial);
        const int i = EditFilial->findData(filcli);
        if (i >= 0)
            EditFilial->setCurrentIndex(i);
    }
    {
        const QSignalBlocker b(DBCODFOR);
        DBCODFOR->setText(codcli);
    }
    m_dm->Detalhe->Close();
    const bool aberta = CarregaCompra();
    if (m_dm->qr_Produto->Active())
        m_dm->Detalhe->Open();
    // 4.
    if (aberta && m_dm->qrDin_Compra->Active())
        AtualizaEnderecoCombo();
}

bool TfrmRegCompras::NovaCompra(TXMLNFe* documento)
{
    TZQuery* c = m_dm->qrDin_Compra;
    // 1.
    if (LinhasXML)
        LinhasXML->clear();
    // 2.
    if (EdicaoDesligada(m_dm->qr_IED, "INCLUI")) {
        MostraMensagem(QStringLiteral("Não é possível incluir compras."), Aviso(), 0);
        return false;
    }
    // 3.
    const QString serie = documento ? documento->Serie.trimmed().toUpper() : edNroSerie->text().trimmed().toUpper();
    if (!::ValidaSerie(serie, edSubserie->text(), FilialUsuario, CodigoUsuario, QLatin1Char('C')))
        return false;
    // A new purchase's freight apportioning comes from the configuration, not from the
    // purchase shown before.
    LeTipoRateioFrete();
    // 4.
    AbreCentroDeCustos();
    AbreCentrodeResultados();
    AbreContasContabeis();
    // 5. - 6.
    ModoCompra = QStringLiteral("I");
    btVisualizarLotes->setEnabled(false);
    TZQuery* cfg = m_dm->qrCFG;
    if (!cfg->Active())
        cfg->Open();
    const bool fornecedorExterno = DBCODFOR->text().trimmed() != QLatin1String("0") || RaizCNPJDiferente();
    const QString atucus = fornecedorExterno && m_dm->qrCliente->Active() && !m_dm->qrCliente->IsEmpty()
        ? Txt(m_dm->qrCliente, "ATUCUS")
        : QStringLiteral("F");
    const QDateTime agora = ObtemDataHoraServidor();
    const QVariant zero(0);
    m_dm->ReacaoContaAtiva = false;
    try {
        c->Insert();
        const QList<QPair<QString, QVariant>> valores{
            {N("CODFIL"), FilialAtual},
            {N("FILFOR"), FilialEscolhida().trimmed()},
            {N("CODFOR"), Alinha(DBCODFOR->text(), 6)},
            {N("TIPPAR"), N("F")},
            {N("CODSER"), edNroSerie->text().trimmed().toUpper()},
            {N("SUBSER"), edSubserie->text()},
            {N("NUMNOT"), Alinha(edNroNota->text(), 9)},
            {N("FLGEST"), N("A")},
            {N("NOTESP"), N("F")},
            {N("OUTTAX"), zero}, {N("VLRFRE"), zero}, {N("SUBSTT"), zero}, {N("BASSUB"), zero}, {N("VLRBON"), zero},
            {N("DESCON"), zero}, {N("PERFRE"), zero}, {N("ICMFRE"), zero}, {N("VLRLIQ"), zero},
            {N("DATCMP"), agora}, {N("DATOPE"), agora},
            {N("CODMOE"), zero}, {N("MOEJUR"), zero}, {N("BASRET"), zero}, {N("VLRRET"), zero},
            {N("VLRSRV"), zero}, {N("VLRISS"), zero}, {N("VLRNOT"), zero}, {N("VLRNOT_SUBSTT"), zero}, {N("VLRTOT"), zero},
            {N("VLRIPI"), zero}, {N("TOT_VLRDES"), zero}, {N("TOT_VLRMOV"), zero},
            {N("TIPFRE"), N("9")},
            {N("FCP_ST"), zero},
            {N("RATEIO_FRETE"), rbRateioPeso->isChecked() ? N("P") : N("V")},
            {N("ATUCUS"), atucus},
            {N("INCOJU"), N("D")}, {N("INTPJU"), N("S")}, {N("INTPMU"), N("%")},
            {N("CODSET"), DBComboCODSET->count() > 0 ? DBComboCODSET->itemData(0) : QVariant()},
            {N("TITCTA"), cfg->IsEmpty() ? QVariant() : F(cfg, "TITCTA").Value()},
            {N("FILCTA"), cfg->IsEmpty() ? QVariant() : F(cfg, "FILCTA_MER_REV").Value()},
            {N("SEQCTA"), cfg->IsEmpty() ? QVariant() : F(cfg, "SEQCTA_MER_REV").Value()},
            {N("TIPCTA"), cfg->IsEmpty() ? QVariant() : F(cfg, "TIPCTA_MER_REV").Value()}};
        for (const auto& [campo, valor] : valores)
            Forca(c, campo, valor);
    } catch (...) {
        m_dm->ReacaoContaAtiva = true;
        throw;
    }
    m_dm->ReacaoContaAtiva = true;
    // The cost centres start with the default account's percentages, without values.
    if (!cfg->IsEmpty()) {
        for (TZQuery* q : {m_dm->qrTotal, m_dm->qrRateio}) {
            q->Close();
            q->ParamByName(N("CODFIL")).SetValue(F(cfg, "FILCTA_MER_REV").Value());
            q->ParamByName(N("SEQUEN")).SetValue(F(cfg, "SEQCTA_MER_REV").Value());
            q->Open();
        }
        TZQuery* rateio = m_dm->qrRateio;
        if (!rateio->IsEmpty()) {
            m_eventosRateio[0] = m_rodapeRateio[0] = false;
            TZQuery* cus = m_dm->qrDin_CentroDeCusto;
            m_dm->AbreRateioVazio(0);
            ConfiguraCampoNumerico(&F(cus, "VLRRAT"), 12, 2, false, 0);
            ConfiguraCampoNumerico(&F(cus, "VIRTUAL"), 12, 2, false, 0);
            for (rateio->First(); !rateio->Eof(); rateio->Next()) {
                cus->Append();
                F(cus, "VIRTUAL").SetValue(F(rateio, "RATEIO").Value());
                F(cus, "CODCUS").SetValue(F(rateio, "CODCUS").Value());
                cus->Post();
            }
            m_eventosRateio[0] = m_rodapeRateio[0] = true;
            RateioUpdateFooter(0);
        }
    }
    // 7.
    btDesativa->setEnabled(false);
    CompraNova = true;
    return true;
}

bool TfrmRegCompras::ResgataItensCompra(const QString& codfil, const QString& sequen)
{
    TZQuery* itens = m_dm->qr_Produto;
    TZQuery* c = m_dm->qrDin_Compra;
    // 1.
    TZQuery origem(m_dm->Conexao());
    origem.SQL().Assign(itens->SQL().Lines());
    origem.ParamByName(N("CODFIL")).SetAsString(codfil);
    origem.ParamByName(N("SEQUEN")).SetAsString(sequen);
    origem.Open();
    // 2.
    if (origem.IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum item encontrado na compra"), QStringLiteral("Erro"), 0);
        return false;
    }
    // 3.
    itens->DisableControls();
    struct Reabilita {
        TZQuery* q;
        ~Reabilita() { q->EnableControls(); }
    } reabilita{itens};
    BloqueiaCamposItens(false);
    const QStringList campos = itens->NomesCamposDados();
    const QDateTime agora = ObtemDataHoraServidor();
    const QStringList limpos = Nomes("ICO_BASRET, ICO_VLRRET, ICO_VLRFRE, CSTXML");
    // 4.
    for (origem.First(); !origem.Eof(); origem.Next()) {
        itens->Append();
        for (const QString& campo : campos) {
            const QString nome = campo.toUpper();
            QVariant valor;
            if (nome == QLatin1String("CODFIL") || nome == QLatin1String("SEQUEN"))
                valor = F(c, nome.toLatin1().constData()).Value();
            else if (nome == QLatin1String("SITMOV"))
                valor = N("N");
            else if (nome == QLatin1String("LANEST"))
                valor = N("S");
            else if (nome == QLatin1String("COM_DATOPE"))
                valor = agora;
            else if (limpos.contains(nome))
                valor = QVariant();
            else
                valor = origem.FieldByName(campo).Value();
            Forca(itens, campo, valor);
        }
        itens->Post();
    }
    // 5.
    m_dm->AbreDescontosItens(F(c, "CODFIL").Value(), F(c, "SEQUEN").Value());
    RenumeraLinhas(1);
    BloqueiaCamposItens(true);
    itens->First();
    if (gd_Produtos->isVisible() && gd_Produtos->isEnabled())
        gd_Produtos->setFocus();
    return true;
}

void TfrmRegCompras::RevinculaItemPedido()
{
    TZQuery* itens = m_dm->qr_Produto;
    TdmRegCompras::TLinhaPedido linha;
    const bool achou = m_dm->LinhaPedidoSeguinte(Txt(itens, "OLDCODFIL"), Txt(itens, "OLDNUMPED"), F(itens, "OLDNUMITE").Value(),
                                                 F(itens, "QTDCOM").Value(), linha);
    const bool complementar = Txt(m_dm->qrDin_Compra, "FINNFE") == QLatin1String("2");
    EmEdicaoSeNecessario(itens);
    const bool mantem = achou && !complementar;
    Forca(itens, N("OLDCODFIL"), mantem ? linha.codfil : QVariant());
    Forca(itens, N("OLDNUMPED"), mantem ? linha.numped : QVariant());
    Forca(itens, N("OLDNUMITE"), mantem ? linha.numite : QVariant());
    Forca(itens, N("OLDORDITE"), mantem ? linha.ordite : QVariant());
    itens->Post();
}

// ---- instalments

void TfrmRegCompras::RenumeraLinha(int tipo)
{
    if (tipo == 0) {
        TZQuery* pag = m_dm->PagCompra;
        const QString numpar = PreencheEsquerda(QString::number(++SequenciaParcela), QLatin1Char(' '), 2);
        if (Txt(pag, "NUMPAR") != numpar || Txt(pag, "SUBPAR") != QLatin1String(" 0")) {
            EmEdicaoSeNecessario(pag);
            Forca(pag, N("NUMPAR"), numpar);
            Forca(pag, N("SUBPAR"), N(" 0"));
        }
        return;
    }
    TZQuery* itens = m_dm->qr_Produto;
    const int n = ++SequenciaItem;
    const qint64 atual = F(itens, "NUMITE").AsInteger();
    TZQuery* lotes = m_dm->qrItemxLote;
    if (lotes->Active() && atual != n) {
        lotes->OnFilterRecord = [atual](TZQuery& q) { return q.FieldByName(N("ITEICO")).AsInteger() == atual; };
        lotes->SetFiltered(true);
        try {
            // A renumbered row leaves the filter when posted.
            while (!lotes->IsEmpty()) {
                lotes->First();
                lotes->Edit();
                Forca(lotes, N("ITEICO"), n);
                lotes->Post();
            }
        } catch (...) {
            lotes->SetFiltered(false);
            lotes->OnFilterRecord = nullptr;
            throw;
        }
        lotes->SetFiltered(false);
        lotes->OnFilterRecord = nullptr;
    }
    const QVariant moeda = F(m_dm->qrDin_Compra, "CODMOE").Value();
    if (atual != n || F(itens, "CODMOE").Value() != moeda) {
        EmEdicaoSeNecessario(itens);
        Forca(itens, N("NUMITE"), n);
        Forca(itens, N("CODMOE"), moeda);
    }
}

void TfrmRegCompras::RenumeraLinhas(int tipo, bool servicos)
{
    TZQuery* pag = m_dm->PagCompra;
    const TZDataSetState estado = pag->State();
    if (tipo == 0) {
        if (!pag->Active())
            return;
        PostaSeNecessario(pag);
        const TZBookmark marca = pag->GetBookmark();
        const bool eventos = m_eventosParcelas;
        m_eventosParcelas = false;
        pag->DisableControls();
        Currency total;
        try {
            SequenciaParcela = 0;
            for (pag->First(); !pag->Eof(); pag->Next()) {
                RenumeraLinha(0);
                PostaSeNecessario(pag);
                total += ArredondaCentavos(F(pag, "VLRPAR").AsCurrency());
            }
        } catch (...) {
            pag->GotoBookmark(marca);
            pag->EnableControls();
            m_eventosParcelas = eventos;
            throw;
        }
        TotalParcelas = total.ParaReal();
        pag->GotoBookmark(marca);
        GridParcelasUpdateFooter();
        pag->EnableControls();
        m_eventosParcelas = eventos;
        if (estado == TZDataSetState::dsEdit && !pag->IsEmpty())
            pag->Edit();
        GridParcelas->viewport()->update();
        return;
    }
    // Items (the instalment set keeps its state: putting it back in insert would post the
    // pending instalment and open another).
    TZQuery* itens = m_dm->qr_Produto;
    if (itens->Active()) {
        PostaSeNecessario(itens);
        const TZBookmark marca = itens->GetBookmark();
        itens->DisableControls();
        try {
            SequenciaItem = 0;
            for (itens->First(); !itens->Eof(); itens->Next())
                if (!Txt(itens, "REFPRO").trimmed().isEmpty()) {
                    RenumeraLinha(1);
                    PostaSeNecessario(itens);
                }
        } catch (...) {
            itens->GotoBookmark(marca);
            itens->EnableControls();
            throw;
        }
        itens->GotoBookmark(marca);
        itens->EnableControls();
    }
    if (servicos && m_dm->qr_Servicos->Active()) {
        TZQuery* s = m_dm->qr_Servicos;
        PostaSeNecessario(s);
        const TZBookmark marca = s->GetBookmark();
        s->DisableControls();
        const QVariant moeda = F(m_dm->qrDin_Compra, "CODMOE").Value();
        try {
            for (s->First(); !s->Eof(); s->Next())
                if (!Txt(s, "REFPRO").trimmed().isEmpty()) {
                    EmEdicaoSeNecessario(s);
                    Forca(s, N("NUMITE"), ++SequenciaItem);
                    Forca(s, N("CODMOE"), moeda);
                    s->Post();
                }
        } catch (...) {
            s->GotoBookmark(marca);
            s->EnableControls();
            throw;
        }
        s->GotoBookmark(marca);
        s->EnableControls();
    }
    repaint();
}

void TfrmRegCompras::ReiniciaParcelas(int registros)
{
    SequenciaParcela = registros;
    TotalParcelas = 0;
    GridParcelasUpdateFooter();
}

void TfrmRegCompras::GridParcelasFieldChanged()
{
    if (m_eventosParcelas)
        RenumeraLinhas(0);
}

void TfrmRegCompras::GridParcelasUpdateFooter()
{
    GridParcelas->DefineTextoRodape(N("VLRPAR"), TextoMoeda(Currency::DoReal(TotalParcelas)));
}

void TfrmRegCompras::btIncluiParcelaClick()
{
    TZQuery* pag = m_dm->PagCompra;
    if (pag->Active())
        pag->Append();
}

void TfrmRegCompras::btExcluiParcelaClick()
{
    TZQuery* pag = m_dm->PagCompra;
    if (!pag->Active() || pag->IsEmpty())
        return;
    pag->Delete();
    RenumeraLinhas(0);
}

void TfrmRegCompras::btSugereParcelaClick()
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* pag = m_dm->PagCompra;
    // 1.
    if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
        focusNextPrevChild(true);
    // 2.
    if (ArredondaValor(F(c, "VLRLIQ").AsFloat(), 4) == 0) {
        MostraMensagem(QStringLiteral("O valor líquido da nota é zero, não há valor a pagar!"), Aviso(), 0);
        return;
    }
    // 3. - 4. Nothing preset: the buyer chooses in the generator.
    const Currency total = F(c, "VLRLIQ").AsCurrency() + F(c, "DESPAR").AsCurrency();
    const std::optional<QStringList> parcelas = TfrmParcela::GeraParcelas(0, 0, 0, total, F(c, "DATCMP").AsDate());
    if (!parcelas)
        return;
    // Every entry is read before the instalments are touched: one that cannot be read is
    // told, and the instalments stay as they were (none lost, none short).
    QList<QPair<QDate, Currency>> lidas;
    for (const QString& entrada : *parcelas) {
        QDate vencimento;
        Currency valor;
        if (!LeEntradaParcela(entrada, vencimento, valor)) {
            MostraMensagem(QStringLiteral("Parcela sugerida inválida: \"%1\". Nenhuma parcela foi incluída.").arg(entrada),
                           QStringLiteral("Erro"), 0);
            return;
        }
        lidas.append({vencimento, valor});
    }
    // 5.
    if (pag->Active())
        pag->CancelUpdates();
    pag->Close();
    pag->ParamByName(N("CODFIL")).SetValue(F(c, "CODFIL").Value());
    pag->ParamByName(N("SEQUEN")).SetValue(F(c, "SEQUEN").Value());
    pag->Open();
    ConfiguraCampoNumerico(&F(pag, "VLRPAR"), 12, 2, false, 0);
    const bool eventos = m_eventosParcelas;
    m_eventosParcelas = false;
    pag->DisableControls();
    try {
        for (const auto& [vencimento, valor] : lidas) {
            pag->Append();
            F(pag, "DATVEN").SetAsDateTime(vencimento.startOfDay());
            F(pag, "VLRPAR").SetAsCurrency(valor);
            pag->Post();
        }
        RenumeraLinhas(0);
        pag->First();
    } catch (...) {
        pag->EnableControls();
        m_eventosParcelas = eventos;
        throw;
    }
    pag->EnableControls();
    m_eventosParcelas = eventos;
    GridParcelas->VaiParaCampo(N("VLRPAR"));
}

void TfrmRegCompras::ckSemCompromissoClick()
{
    const bool fatura = rbNFFatura->isChecked();
    pcNegocios->setTabVisible(pcNegocios->indexOf(tsParcelamentos), fatura);
    if (fatura)
        return;
    TZQuery* c = m_dm->qrDin_Compra;
    if (!c->Active() || c->IsEmpty())
        return;
    if (F(c, "DESPAR").AsCurrency() == Currency())
        return; // already none: nothing to write
    EmEdicaoSeNecessario(c);
    F(c, "DESPAR").SetValue(0);
    if (c->State() == TZDataSetState::dsEdit)
        c->Post();
}

// ---- apportionment grids

TZGrade* TfrmRegCompras::GradeRateio(int grade) const
{
    return grade == 0 ? GridCentroDeCusto : grade == 1 ? GridCentroDeResultados : GridContasContabeis;
}

namespace {
// Display formats of a grid's VLRRAT and VIRTUAL.
void FormataRateio(TZQuery* q, int grade)
{
    if (!q->Active())
        return;
    ConfiguraCampoNumerico(&F(q, "VLRRAT"), 12, 2, false, 0);
    ConfiguraCampoNumerico(&F(q, "VIRTUAL"), grade == 1 ? 5 : 12, 2, false, 0);
}
} // namespace

void TfrmRegCompras::AbreRateio(int grade)
{
    TZQuery* q = m_dm->RateioTrabalho(grade);
    m_dm->AbreRateioVazio(grade);
    if (grade == 1) {
        // A new purchase starts with one business unit "0".
        m_eventosRateio[1] = m_rodapeRateio[1] = false;
        q->Append();
        F(q, "CODCTR").SetValue(0);
        q->Post();
        m_eventosRateio[1] = m_rodapeRateio[1] = true;
    }
    FormataRateio(q, grade);
    RateioUpdateFooter(grade);
}

void TfrmRegCompras::InicializaRateio(int grade)
{
    TZQuery* c = m_dm->qrDin_Compra;
    TZQuery* gravado = m_dm->RateioGravado(grade);
    TZQuery* trabalho = m_dm->RateioTrabalho(grade);
    m_eventosRateio[grade] = false;
    m_dm->AbreRateioGravado(grade, F(c, "CODFIL").Value(), F(c, "SEQUEN").Value());
    m_dm->AbreRateioVazio(grade);
    FormataRateio(trabalho, grade);
    const QStringList copiados = grade == 0 ? Nomes("CODFIL, SEQUEN, CODCUS, VLRRAT, CUSATI, CENCUS")
        : grade == 1 ? Nomes("CODFIL, SEQUEN, CODCTR, VLRRAT, CTRATI, DESCTR")
                     : Nomes("CODFIL, SEQUEN, FILCTA, SEQCTA, TIPCTA, TIPNOT, DESCTA, VLRRAT");
    for (gravado->First(); !gravado->Eof(); gravado->Next()) {
        trabalho->Append();
        for (const QString& n : copiados)
            Forca(trabalho, n, gravado->FieldByName(n).Value());
        if (grade == 2)
            Forca(trabalho, N("TITCTA"), gravado->FieldByName(N("DESCTA")).Value());
        trabalho->Post();
    }
    // The stored rows go at the save; the grid's rows replace them. The grid stays on the
    // last row copied (the load puts the account list on its account).
    gravado->First();
    while (!gravado->IsEmpty())
        gravado->Delete();
    m_eventosRateio[grade] = true;
    RateioUpdateFooter(grade);
}

void TfrmRegCompras::CalculaPercentuaisRateio(int grade)
{
    TZQuery* q = m_dm->RateioTrabalho(grade);
    if (!q->Active())
        return;
    m_rodapeRateio[grade] = false;
    const TZBookmark marca = q->GetBookmark();
    q->DisableControls();
    Currency soma;
    for (q->First(); !q->Eof(); q->Next())
        soma += F(q, "VLRRAT").AsCurrency();
    for (q->First(); !q->Eof(); q->Next()) {
        // Stored values summing to 0 give no percentage: 0 is shown.
        const Currency perc = PercentualRateio(F(q, "VLRRAT").AsCurrency(), soma).value_or(Currency());
        q->Edit();
        F(q, "VIRTUAL").SetValue(perc.ParaVariant());
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
    m_rodapeRateio[grade] = true;
    RateioUpdateFooter(grade);
}

void TfrmRegCompras::RateioFieldChanged(int grade, const QString& campo)
{
    if (!m_eventosRateio[grade])
        return;
    // 1.
    if (edValorLiq->text().trimmed().isEmpty())
        return;
    // 2.
    TZQuery* q = m_dm->RateioTrabalho(grade);
    const TZDataSetState estado = q->State();
    m_eventosRateio[grade] = m_rodapeRateio[grade] = false;
    q->DisableControls();
    PostaSeNecessario(q);
    const TZBookmark marca = q->GetBookmark();
    try {
        // 3. The net value as the edit shows it.
        Currency liquido;
        if (!LeValorTexto(edValorLiq->text(), liquido))
            liquido = Currency();
        const bool valores = campo.compare(AjustaNomeBanco(N("VLRRAT")), Qt::CaseInsensitive) == 0;
        const bool percentuais = campo.compare(AjustaNomeBanco(N("VIRTUAL")), Qt::CaseInsensitive) == 0;
        // 4. - 5.
        if (valores && !(grade == 1 && ArredondaValor(liquido, 4) == Currency())) {
            for (q->First(); !q->Eof(); q->Next())
                if (const auto perc = PercentualRateio(F(q, "VLRRAT").AsCurrency(), liquido)) {
                    q->Edit();
                    F(q, "VIRTUAL").SetValue(perc->ParaVariant());
                    q->Post();
                }
        } else if (percentuais) {
            for (q->First(); !q->Eof(); q->Next()) {
                q->Edit();
                F(q, "VLRRAT").SetValue(ValorRateio(F(q, "VIRTUAL").AsCurrency(), liquido).ParaVariant());
                q->Post();
            }
        }
    } catch (...) {
        q->GotoBookmark(marca);
        q->EnableControls();
        m_eventosRateio[grade] = m_rodapeRateio[grade] = true;
        throw;
    }
    // 6.
    q->GotoBookmark(marca);
    if (grade == 1)
        FormataRateio(q, grade);
    q->EnableControls();
    if (estado == TZDataSetState::dsEdit)
        q->Edit();
    m_eventosRateio[grade] = m_rodapeRateio[grade] = true;
    RateioUpdateFooter(grade);
}

void TfrmRegCompras::RateioUpdateFooter(int grade)
{
    if (!m_rodapeRateio[grade])
        return;
    TZQuery* q = m_dm->RateioTrabalho(grade);
    Currency valores, percentuais;
    if (q->Active()) {
        const TZBookmark marca = q->GetBookmark();
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next()) {
            valores += F(q, "VLRRAT").AsCurrency();
            percentuais += F(q, "VIRTUAL").AsCurrency();
        }
        q->GotoBookmark(marca);
        q->EnableControls();
    }
    TZGrade* g = GradeRateio(grade);
    g->DefineTextoRodape(N("VLRRAT"), TextoMoeda(valores));
    g->DefineTextoRodape(N("VIRTUAL"), TextoMoeda(percentuais));
}

void TfrmRegCompras::InsereLinhaRateio(int grade)
{
    TZQuery* q = m_dm->RateioTrabalho(grade);
    if (q->Active())
        q->Append();
}

void TfrmRegCompras::ApagaLinhaRateio(int grade)
{
    TZQuery* q = m_dm->RateioTrabalho(grade);
    if (q->Active() && !q->IsEmpty()) {
        q->Delete();
        RateioUpdateFooter(grade);
    }
}

void TfrmRegCompras::cmbCTACloseUp()
{
    TZQuery* c = m_dm->qrDin_Compra;
    if (c->State() != TZDataSetState::dsEdit && c->State() != TZDataSetState::dsInsert)
        return;
    TZQuery* contas = m_dm->ContasContabeis;
    TZQuery* cta = m_dm->CTA;
    if (!contas->Active() || !cta->Active() || cta->IsEmpty())
        return;
    m_eventosRateio[2] = false;
    EmEdicaoSeNecessario(contas);
    Forca(contas, N("FILCTA"), F(cta, "CODFIL").Value());
    Forca(contas, N("SEQCTA"), F(cta, "SEQUEN").Value());
    Forca(contas, N("TIPCTA"), F(cta, "TIPCTA").Value());
    Forca(contas, N("DESCTA"), F(cta, "TITCTA").Value());
    Forca(contas, N("TITCTA"), F(cta, "TITCTA").Value());
    m_eventosRateio[2] = true;
    contas->Post();
    RateioUpdateFooter(2);
}

void TfrmRegCompras::RestauraTituloConta()
{
    TZQuery* contas = m_dm->ContasContabeis;
    if (!contas->Active() || contas->IsEmpty())
        return;
    const bool eventos = m_eventosRateio[2];
    m_eventosRateio[2] = false;
    EmEdicaoSeNecessario(contas);
    Forca(contas, N("DESCTA"), F(contas, "TITCTA").Value());
    contas->Post();
    m_eventosRateio[2] = eventos;
}

void TfrmRegCompras::MontaGradesAbertura()
{
    GridParcelas->SetSelected({QStringLiteral("NUMERO\t4\tNº\tT"), QStringLiteral("DATVEN\t10\tVencimento\tF"),
                               QStringLiteral("VLRPAR\t15\tValor\tF"), QStringLiteral("DESPAR\t20\tSituação\tT")});
    GridParcelas->SetColunasFixas(1);
    GridParcelasUpdateFooter();
    GridParcelas->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QColor face = QApplication::palette().color(QPalette::Button);
        if (!btIncluiParcela->isEnabled())
            a.fundo = face;
        else if (campo == QLatin1String("DATVEN") || campo == QLatin1String("VLRPAR")) {
            a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
            a.texto = Qt::black;
        } else if (campo == QLatin1String("DESPAR")) {
            a.fundo = face;
            a.texto = Qt::black;
        }
    };
    connect(GridParcelas->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int) { GridParcelasFieldChanged(); });
    GridCentroDeCusto->SetSelected({QStringLiteral("CODCUS\t10\tCentro de Custo\tF"), QStringLiteral("VIRTUAL\t10\tPercentual\tF"),
                                    QStringLiteral("VLRRAT\t10\tValor\tF")});
    GridCentroDeResultados->SetSelected({QStringLiteral("CODCTR\t18\tUnidade de Negócios\tF"),
                                         QStringLiteral("VIRTUAL\t10\tPercentual\tF"), QStringLiteral("VLRRAT\t10\tValor\tF")});
    GridContasContabeis->SetSelected({QStringLiteral("DESCTA\t15\tConta\tF"), QStringLiteral("VIRTUAL\t10\tPercentual\tF"),
                                      QStringLiteral("VLRRAT\t10\tValor\tF")});
    for (int g = 0; g < 3; ++g) {
        TZGrade* grade = GradeRateio(g);
        grade->DefineTextoRodape(N("VLRRAT"), TextoMoeda(Currency()));
        grade->DefineTextoRodape(N("VIRTUAL"), TextoMoeda(Currency()));
        TZQuery* q = m_dm->RateioTrabalho(g);
        connect(grade->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this, g, q](int campo) {
            const QString nome = q->Fields(campo).FieldName().toUpper();
            if (g == 2 && nome == QLatin1String("DESCTA")) {
                // The account column: its list gives the chosen account's key; the row
                // takes that account, or keeps the title of the one it had.
                const TZDataSetState estado = m_dm->qrDin_Compra->State();
                if ((estado == TZDataSetState::dsEdit || estado == TZDataSetState::dsInsert)
                    && m_dm->CTA->Locate(N("CHAVE"), q->Fields(campo).Value()))
                    cmbCTACloseUp();
                else
                    RestauraTituloConta();
                return;
            }
            RateioFieldChanged(g, nome);
        });
        if (g < 2)
            grade->OnCalcCellColors = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
                a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
                a.texto = Qt::black;
            };
    }
    TZEditorColuna conta;
    conta.tipo = TZEditorColuna::ecLookup;
    conta.lookup = m_dm->CTA;
    conta.campoCodigo = N("CHAVE");
    conta.campoDescricao = N("TITCTA");
    GridContasContabeis->DefineEditorColuna(N("DESCTA"), conta);
    m_dm->ReiniciaParcelas = [this](int n) { ReiniciaParcelas(n); };
    // The apportionment the data module seeds (the account's default shares) shows its totals.
    m_dm->AtualizaRodapesRateio = [this] {
        for (int g = 0; g < 3; ++g)
            RateioUpdateFooter(g);
    };
    connect(edNroNota, &QLineEdit::editingFinished, this, [this] { edNroNotaExit(); });
    connect(btIncluiParcela, &QToolButton::clicked, this, [this] { btIncluiParcelaClick(); });
    connect(btExcluiParcela, &QToolButton::clicked, this, [this] { btExcluiParcelaClick(); });
    connect(btSugereParcela, &QToolButton::clicked, this, [this] { btSugereParcelaClick(); });
    connect(rbNotaFiscal, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            ckSemCompromissoClick();
    });
    connect(rbNFFatura, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado)
            ckSemCompromissoClick();
    });
    connect(btInsereCentroDeCusto, &QToolButton::clicked, this, [this] { btInsereCentroDeCustoClick(); });
    connect(btApagaCentroDeCusto, &QToolButton::clicked, this, [this] { btApagaCentroDeCustoClick(); });
    connect(btnInsereContasContabeis, &QToolButton::clicked, this, [this] { btnInsereContasContabeisClick(); });
    connect(btnApagaContasContabeis, &QToolButton::clicked, this, [this] { btnApagaContasContabeisClick(); });
    connect(pm_Importar->actions().value(0), &QAction::triggered, this, [this] {
        if (g_importaNFe)
            g_importaNFe(*this);
        else
            btImportarClick();
    });
    ConfiguraImportacao();
}

// ---------------------------------------------------------------- item values and taxes

namespace {
// The code of a domain combo's current entry (description, a tab, the code).
QString CodigoCombo(const QComboBox* c)
{
    const QVariant d = c->currentData();
    if (d.isValid())
        return d.toString().trimmed();
    return c->currentText().section(QLatin1Char('\t'), -1).trimmed();
}
} // namespace

TRegrasItemCompra& TfrmRegCompras::RegrasItem()
{
    if (!m_regras)
        m_regras = new TRegrasItemCompra;
    TRegrasItemCompra& r = *m_regras;
    r.Itens = m_dm->qr_Produto;
    r.Servicos = m_dm->qr_Servicos;
    r.Cabecalho = m_dm->qrDin_Compra;
    r.Dominio = m_dm->qrDominio;
    r.Conexao = m_dm->Conexao();
    r.MostraRepasse = MostraRepasse;
    r.CompraNova = CompraNova;
    r.Inclusao = ModoCompra == QLatin1String("I");
    r.CompraDeNFe = CompraDeNFe;
    r.PostgreSQL = TipoBancoSessao == tbPostgreSQL;
    r.VisaoFornecedorTravada = bt_EditarNFE->isVisible();
    r.FornecedorSimples = m_dm->qrCliente->Active() && !m_dm->qrCliente->IsEmpty() && Txt(m_dm->qrCliente, "SIMPLE") == QLatin1String("T");
    r.CreditaPISCOFINS = CreditaPISCOFINS;
    r.LucroPresumido = LucroPresumido;
    r.PISSemICMS = PISSemICMS;
    TZQuery* f = m_dm->Fornecedor;
    const bool comFornecedor = f->Active() && !f->IsEmpty();
    r.FilialFornecedor = comFornecedor && f->FindField(N("FILPAR")) ? Txt(f, "FILPAR") : QString();
    r.CodigoFornecedor = comFornecedor && f->FindField(N("CODPAR")) ? Txt(f, "CODPAR") : QString();
    r.RepasseFornecedor = comFornecedor && f->FindField(N("REPASE_FOR")) ? Txt(f, "REPASE_FOR") : QString();
    r.UFFilial = UFFilial;
    r.Filial = FilialAtual;
    r.LinhasXML = LinhasXML ? *LinhasXML : QStringList();
    r.PercentualRepasse = PercentualRepasse;
    r.DivisorQtdCom = DivisorQtdCom;
    r.DivisorQtdMov = DivisorQtdMov;
    r.TextoPercentualBruto = TextoPercentualBruto;
    r.TextoPercentualItem = dbPERDES_TOT->currentText();
    r.SomaTotaisItens = [this] { SomaTotaisItens(); };
    r.RateiaFrete = [this] { RateiaFrete(); };
    r.FocaValorRetido = [this] {
        if (DBVLRRET->isVisible() && DBVLRRET->isEnabled())
            DBVLRRET->setFocus();
    };
    return r;
}

// What the rules changed of the window's state.
void TfrmRegCompras::DevolveEstadoItem()
{
    if (!m_regras)
        return;
    PercentualRepasse = m_regras->PercentualRepasse;
    DivisorQtdCom = m_regras->DivisorQtdCom;
    DivisorQtdMov = m_regras->DivisorQtdMov;
    CreditaPISCOFINS = m_regras->CreditaPISCOFINS;
    LucroPresumido = m_regras->LucroPresumido;
    TextoPercentualBruto = m_regras->TextoPercentualBruto;
    if (dbPERDES_TOT->currentText() != m_regras->TextoPercentualItem)
        dbPERDES_TOT->setEditText(m_regras->TextoPercentualItem);
}

double TfrmRegCompras::RateiaValorItem(TZQuery* itens, bool rateia, double valor) { return RegrasItem().RateiaValorItem(itens, rateia, valor); }
bool TfrmRegCompras::VendaVeiculoConsumidorFinal() { return RegrasItem().VendaVeiculoConsumidorFinal(); }

bool TfrmRegCompras::CalculaValorBruto()
{
    const bool ok = RegrasItem().CalculaValorBruto();
    DevolveEstadoItem();
    return ok;
}

void TfrmRegCompras::CalculaPercentualBruto()
{
    RegrasItem().CalculaPercentualBruto();
    DevolveEstadoItem();
}

void TfrmRegCompras::CalculaValorMovimento()
{
    RegrasItem().CalculaValorMovimento();
    DevolveEstadoItem();
}

void TfrmRegCompras::CalculaDescontoTotal()
{
    RegrasItem().CalculaDescontoTotal();
    DevolveEstadoItem();
}

bool TfrmRegCompras::CalculaDescontoComposto(const QString& campo)
{
    const bool ok = RegrasItem().CalculaDescontoComposto(campo);
    DevolveEstadoItem();
    return ok;
}

void TfrmRegCompras::AplicaRepasse()
{
    RegrasItem().AplicaRepasse();
    DevolveEstadoItem();
}

bool TfrmRegCompras::ObtemRepasseFornecedorProduto() { return RegrasItem().ObtemRepasseFornecedorProduto(); }

void TfrmRegCompras::DBComboUFNOTAExit()
{
    // The combo shows the state's name; its code is the header's UFNOTA it is bound to.
    TZQuery* c = m_dm->qrDin_Compra;
    const QString uf = c->Active() && !c->IsEmpty() ? Txt(c, "UFNOTA").trimmed() : CodigoCombo(DBComboUFNOTA);
    RegrasItem().LePercentualRepasse(uf);
    DevolveEstadoItem();
}

void TfrmRegCompras::AlteraCST(TZQuery* ds, bool recalcula, const QString& cst) { RegrasItem().AlteraCST(ds, recalcula, cst); }
void TfrmRegCompras::AplicaSituacaoICMS(TZQuery* ds, bool doComboTipo) { RegrasItem().AplicaSituacaoICMS(ds, doComboTipo); }
void TfrmRegCompras::CalculaICMSItem() { RegrasItem().CalculaICMSItem(); }
void TfrmRegCompras::AplicaReducaoBaseICMS(TZQuery* ds) { RegrasItem().AplicaReducaoBaseICMS(ds); }
int TfrmRegCompras::AtualizaImpostosFornecedorProduto() { return RegrasItem().AtualizaImpostosFornecedorProduto(); }

void TfrmRegCompras::dbCSTgridCloseUp()
{
    if (!P35() || SomenteLeitura(dbCSTgrid) || dbCSTgrid->currentIndex() < 0)
        return;
    TZQuery* cst = m_dm->qrCST;
    const QString codigo = CodigoCombo(dbCSTgrid);
    if (cst->Active())
        cst->Locate({N("CODCST")}, {codigo});
    AlteraCST(m_dm->qr_Produto, true, codigo);
    AplicaSituacaoICMS(m_dm->qr_Produto, false);
}

void TfrmRegCompras::DBICMTIPCloseUp()
{
    if (!P35())
        return;
    RegrasItem().TipoICMSEscolhido();
}

void TfrmRegCompras::DBICMTIPExit(const QString& texto)
{
    if (!P35())
        return;
    RegrasItem().TipoICMSSaida(texto);
}

void TfrmRegCompras::dbORIgridCloseUp()
{
    TZQuery* itens = m_dm->qr_Produto;
    if (!P35() || !itens->Active() || itens->IsEmpty() || dbORIgrid->currentIndex() < 0)
        return;
    TZQuery* origem = m_dm->qrOrigem;
    if (origem->Active() && origem->Locate({N("CODINT")}, {CodigoCombo(dbORIgrid)}))
        RegrasItem().DefineOrigem(origem->FieldByName(N("CODINT")).Value(), origem->FieldByName(N("DESORI")).Value());
}

void TfrmRegCompras::ConfiguraPISCOFINSFilial(bool copiaCabecalho)
{
    RegrasItem().ConfiguraPISCOFINSFilial(copiaCabecalho);
    DevolveEstadoItem();
    static const char* const titulos[] = {"Base PIS", "Base COFINS", "Percentual~PIS", "Percentual~COFINS", "Valor PIS",
                                          "Valor COFINS", "CST PIS", "CST COFINS", "Base de Cálculo de~Crédito de PIS/Cofins"};
    const QStringList campos = TRegrasItemCompra::ColunasPISCOFINS();
    auto campoDaLinha = [](const QString& linha) { return linha.section(QLatin1Char('\t'), 0, 0).trimmed(); };
    auto indice = [&](const QStringList& lista, const QString& campo) {
        for (int i = 0; i < lista.size(); ++i)
            if (campoDaLinha(lista[i]).compare(campo, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    for (TZGrade* g : {gd_Produtos, gd_Servicos}) {
        // The grid's own layout, kept from the first time, gives a column taken out and put
        // back its definition and its place (after the nearest column before it still shown).
        if (!g->property("ColunasFormulario").isValid())
            g->setProperty("ColunasFormulario", g->Selected());
        const QStringList form = g->property("ColunasFormulario").toStringList();
        QStringList colunas = g->Selected();
        bool mudou = false;
        for (int i = 0; i < campos.size(); ++i) {
            const QString campo = AjustaNomeBanco(campos[i]);
            if (!CreditaPISCOFINS) {
                mudou |= RemoveColunaGrade(colunas, campo);
                continue;
            }
            if (indice(colunas, campo) >= 0)
                continue;
            const int k = indice(form, campo);
            if (k < 0) {
                mudou |= AdicionaColunaGrade(colunas, campo,
                                             campo + QStringLiteral("\t12\t") + QString::fromUtf8(titulos[i]) + QStringLiteral("\tF"), -1);
                continue;
            }
            int posicao = 0;
            for (int j = 0; j < k; ++j)
                posicao = qMax(posicao, indice(colunas, campoDaLinha(form[j])) + 1);
            colunas.insert(posicao, form[k]);
            mudou = true;
        }
        if (mudou)
            g->SetSelected(colunas);
    }
}

void TfrmRegCompras::CalculaIPIItem(const QString& campo) { RegrasItem().CalculaIPIItem(campo); }
void TfrmRegCompras::CalculaPISCOFINS(TZQuery* ds) { RegrasItem().CalculaPISCOFINS(ds); }

void TfrmRegCompras::cb_SITPISCloseUp()
{
    TZQuery* itens = m_dm->qr_Produto;
    if (!P35() || !itens->Active() || itens->IsEmpty())
        return;
    EmEdicao(itens);
    TdmRegCompras::DefineForcado(*itens, N("SITPIS"), CodigoCombo(cb_SITPIS));
    CalculaPISCOFINS(itens);
}

void TfrmRegCompras::cb_SITCOFCloseUp()
{
    TZQuery* itens = m_dm->qr_Produto;
    if (!P35() || !itens->Active() || itens->IsEmpty())
        return;
    EmEdicao(itens);
    TdmRegCompras::DefineForcado(*itens, N("SITCOF"), CodigoCombo(cb_SITCOF));
    CalculaPISCOFINS(itens);
}

double TfrmRegCompras::ObtemMVAProduto() { return RegrasItem().ObtemMVAProduto(); }

void TfrmRegCompras::RecalculaSubstituicao(bool totais, bool ajusta, bool pergunta, bool buscaMVA)
{
    RegrasItem().RecalculaSubstituicao(totais, ajusta, pergunta, buscaMVA);
    DevolveEstadoItem();
}

void TfrmRegCompras::bt_RecalcularClick()
{
    TZQuery* itens = m_dm->qr_Produto;
    if (!itens->Active() || itens->IsEmpty())
        return;
    focusNextChild();
    const bool nova = CompraNova;
    CompraNova = true;
    try {
        RecalculaSubstituicao(true, true, true, true);
    } catch (...) {
        CompraNova = nova;
        throw;
    }
    CompraNova = nova;
}

void TfrmRegCompras::CalculaRetencaoST(QObject* sender)
{
    RegrasItem().CalculaRetencaoST(sender && sender->objectName().toLower() == QLatin1String("bt_retencao"));
}

void TfrmRegCompras::DBVLRRETExit()
{
    if (SomenteLeitura(DBVLRRET))
        return;
    RegrasItem().VerificaValorRetido();
}
