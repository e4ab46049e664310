/*
 * Runs the sales price formation window: the analyst filters purchases or catalogue products,
 * edits the price rows found and programs new prices. The window is either searching, with the
 * left conditions open and the right side disabled, or forming, with the conditions locked and the
 * grid, details and actions usable. btPesquisarClick goes from the first state to the second: it
 * checks the controls, packs them into a TFiltroFmcPre, has TdmFmcPre open qrDin_ItensCompra and
 * has TEdicaoFPV recalculate the rows. ReiniciaTela goes back. A few globals carry the product key
 * and the external entry's references to the filter.
 */
#include "ZVFFMCPR.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDACAOPROD.h"
#include "ZVDDOMIN.h"
#include "ZVDFMCPRE.h"
#include "ZVDHIPRO.h"
#include "ZVFAtualizaIFC.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVFLCPRO.h"
#include "ZVRFMCPRE.h"
#include "ZVRtf.h"
#include "ZVSpliter.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUDataSetModel.h"
#include "ZVUDialeto.h"
#include "ZVUEdicaoFPV.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUFuncoesTela.h"
#include "ZVUIniLocal.h"
#include "ZVUMPBem.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"
#include "zvcFiltroData.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

// Key of the product last found by a look-up. SelecionaProduto writes the branch and code,
// SelecionaItemGrade all four parts, and MontaFiltro builds the product filter from this key, not
// from the text in the edits. Code that fills the edits itself must therefore run the look-up as
// well.
TChaveProdutoFmcPre ProdutoFormacaoPreco;
// 1 while the window serves an external entry, 0 otherwise. At 1, ConfirmaPesquisa does not ask
// about a long search and MontaFiltro takes FormacaoPrecoReferencias into account. ReiniciaTela
// puts it back to 0.
uint8_t FormacaoPrecoExterna = 0;
// List of references in the form MontaListaReferencias gives it. It has an effect on the filter
// just while FormacaoPrecoExterna is 1.
QString FormacaoPrecoReferencias;
// The window now open, or null. The constructor sets it and the destructor clears it only if it
// still points to the window being destroyed, so a newer window's pointer is not lost when an
// older one goes away.
TfrmFmcPre* frmFmcPre = nullptr;

// From the menu the window starts as a window of its own: an external simulation that was
// left without cancelling or programming does not carry its references into it.
static TRegistraJanela s_registro("frmFmcPre", [](QWidget* pai) -> QWidget* {
    FormacaoPrecoExterna = 0;
    FormacaoPrecoReferencias.clear();
    return TfrmFmcPre::Cria(pai);
});

namespace {
// Captions are written in the source as UTF-8; going through fromUtf8 keeps their accents right.
QString S(const char* t) { return QString::fromUtf8(t); }
const QString Aviso = QStringLiteral("Aviso");
const QString Titulo = S("Formação de preço pelo custo");
const QString SecaoIni = QStringLiteral("FORMACAO_PRECO");
const QString ChaveAbas = QStringLiteral("ABAS_FILTRO");
constexpr int DominioFiliais = 31;
constexpr int DominioDepartamentos = 4;
// The grid columns the analyst types into; every other is read-only.
const QStringList Editaveis = {QStringLiteral("EDPERLUC"), QStringLiteral("ALTERADO"), QStringLiteral("EDPRECAL"),
                               QStringLiteral("ACASUG"),   QStringLiteral("MARKUPCAL"), QStringLiteral("EDPREMUL")};
// The product columns of the detailed display (the zoom panel shows them otherwise).
const QStringList ColunasProduto = {QStringLiteral("DESMAT"), QStringLiteral("ESPMAT"), QStringLiteral("ITEDIV"),
                                    QStringLiteral("ITESUB")};
// Numeric columns shown with 2 decimals; the others with 4, but for the codes.
const QStringList DuasCasas = {QStringLiteral("ALIFRE"),    QStringLiteral("COMCOF"),    QStringLiteral("COMPIS"),
                               QStringLiteral("ICMITE"),    QStringLiteral("IPIITE"),    QStringLiteral("PAUTAF"),
                               QStringLiteral("PERCOM"),    QStringLiteral("PERIRE"),    QStringLiteral("PERIVE"),
                               QStringLiteral("PERIVE_PERTOT"), QStringLiteral("PEROPE"), QStringLiteral("PEROPEFIX"),
                               QStringLiteral("PERSOC"),    QStringLiteral("PISCOFINS"), QStringLiteral("VENCOF"),
                               QStringLiteral("VENPIS")};
// Numeric fields that are really codes. ConfiguraCampos leaves their format alone; otherwise a
// size code 12 would be shown with four decimals.
const QStringList Codigos = {QStringLiteral("CODCOR"), QStringLiteral("CODTAM"), QStringLiteral("CODPRE"),
                             QStringLiteral("NUMITE"), QStringLiteral("CODMOE"), QStringLiteral("VAREJO"),
                             QStringLiteral("DIAELA"), QStringLiteral("ORDDIV"), QStringLiteral("ORDSUB"),
                             QStringLiteral("DEPART"), QStringLiteral("CLASS1"), QStringLiteral("CLASS2"),
                             QStringLiteral("CLASS3"), QStringLiteral("CLASS4")};

// Names the widget and hands it back with its own type, so that creating, naming and storing it
// fit in one expression. The names are not decoration: OrigemDadosClick recognises the origin
// buttons by theirs, and panel locking goes by name too.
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

// A text kept in upper case as it is typed.
QLineEdit* TextoMaiusculo(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = Texto(pai, nome, tamanho);
    // textEdited answers the user's typing and not setText, so rewriting the text here does not
    // call this slot again. setText leaves the cursor at the end, hence the saved position: typing
    // b between A and C must leave the cursor after the B, not after the C.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// A description shown beside a code: read-only, in the button face colour.
QLineEdit* Descricao(QWidget* pai, const char* nome)
{
    auto* e = Nomeia(new QLineEdit(pai), nome);
    e->setReadOnly(true);
    // Without focus the field is skipped by Tab and by Enter, which keyPressEvent turns into a
    // move to the next control.
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    return e;
}

QToolButton* Reticencias(QWidget* pai, const char* nome)
{
    auto* b = Nomeia(new QToolButton(pai), nome);
    b->setText(QStringLiteral("..."));
    // A button that takes no focus leaves it in the edit beside it. The click then does not raise
    // that edit's FocusOut, which would start a look-up of its own before the one asked for.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* d = Nomeia(new QDateEdit(pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    PermiteDataEmBranco(d);
    return d;
}

// A date edit holds a date unless it shows its blank (minimum) date.
QDate DataDe(const QDateEdit* d) { return d->date() == d->minimumDate() ? QDate() : d->date(); }

// The branch of a branch combo: the code of the entry shown, else the first 3 characters
// typed, in upper case.
QString FilialCombo(const QComboBox* c)
{
    // The text is searched instead of using currentIndex, because an editable combo can keep the
    // index of an earlier entry while something else is typed. A text that matches no entry is cut
    // and cleaned: "ab " gives AB.
    const int i = c->findText(c->currentText());
    if (i >= 0 && !c->itemData(i).toString().isEmpty())
        return c->itemData(i).toString();
    return c->currentText().left(3).trimmed().toUpper();
}

// Counterpart of FilialCombo: a code in the list selects its entry, and a code not listed is shown
// as typed text, which FilialCombo then reads back by its first three characters.
void DefineFilialCombo(QComboBox* c, const QString& filial)
{
    const int i = c->findData(filial);
    if (i >= 0)
        c->setCurrentIndex(i);
    else
        c->setEditText(filial);
}

QString CodigoCombo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// A radio button unchecked even when it is the checked one of its group (none checked).
void Desmarca(QRadioButton* r)
{
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the moment of the change and put back for the user's next click.
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
}

// The message of the price formation by simulated price switched off in the database.
QString MensagemPrecoSimuladoInativo()
{
    // The path in the message starts with the program name found in the ini file, or
    // "Configurador" when the file gives none.
    const QString programa =
        TIniFile(ObtemArquivoIni()).ReadString(QStringLiteral("CONFIGURACAO"), QStringLiteral("Programa"), QStringLiteral("Configurador"));
    return S("Formação por Preço Simulado não está ativada na base.\n") + S("Para ativá-la é necessário ir em: \n") + programa
           + S(" >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de Venda\"\n")
           + S("e habilitar opção \"Habilitar Formação por Preço Simulado\"");
}
} // namespace

// ---------------------------------------------------------------------------------------
// Construction and opening

TfrmFmcPre::TfrmFmcPre(QWidget* pai, TdmFmcPre* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmFmcPre())
{
    setObjectName(QStringLiteral("frmFmcPre"));
    setWindowTitle(Titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    frmFmcPre = this;
    // The order is fixed: MontaGrade, within MontaTela, binds the grid to the rows of m_dm, so the
    // module is set before it; Conecta needs the widgets made; FormCreate sets their first state.
    // Opening the data is left to FormShow, called by Cria, where a failure can still be reported
    // and the window discarded.
    MontaTela();
    Conecta();
    FormCreate();
}

TfrmFmcPre::~TfrmFmcPre()
{
    // The grid is a child widget, destroyed by the QWidget base after this class's own members are
    // gone. It lets go of the rows here, while the window is still whole.
    grdItens->SetDataSet(nullptr);
    if (frmFmcPre == this)
        frmFmcPre = nullptr;
}

TfrmFmcPre* TfrmFmcPre::Cria(QWidget* pai, TdmFmcPre* dm)
{
    auto* janela = new TfrmFmcPre(pai, dm);
    // FormShow opens queries and may throw. The error is then logged and shown, the half-opened
    // window is deleted and null is returned, so callers must test the result. On success the
    // window comes back not yet shown, and since it deletes itself on closing, the pointer is good
    // only until then.
    try {
        janela->FormShow();
    } catch (const std::exception& e) {
        GravaLogErro(MensagemExcecao(e), Titulo, QStringLiteral("frmFmcPre"));
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        delete janela;
        return nullptr;
    }
    return janela;
}

// Table mode "Somente Ativas", the "Compra" page, the right side closed; the classifier and
// the two switches.
void TfrmFmcPre::FormCreate()
{
    cbModoTabela->setCurrentIndex(0);
    pcDetalhes->setCurrentWidget(tsCompra);
    EstadoPesquisa();
}

void TfrmFmcPre::FormShow()
{
    QString sigla;
    ObtemSiglaBancoAtual(sigla);
    // The tax helper and the two switches below are settled when the window opens, before a search
    // can run.
    m_mpb = std::make_unique<TMPBem>(ServidorConexao, BaseConexao, sigla, ApelidoUsuario, SenhaBanco);
    m_aplicaMPBem = m_dm->ExisteMPBem();
    m_pisCofinsSemIcms = ExisteFuncionalidade(QStringLiteral("PIS_S_ICMS"));
    // Queued purchase-simulation updates are worked before the window is used.
    TfrmAtualizaIFC::AbreSeHouverPendencias(this, m_dm->Conexao());
    PreencheCombos();
    lvZoom->setVisible(false);
    PreencheTabelas();
    // MemVar holds the variation bounds as a row in memory. It is opened before the two edits are
    // bound to PERCINI and PERCFIM; ConcluiEdicoes later cleans the values there and MontaFiltro
    // reads them.
    m_dm->AbreMemVar();
    m_dm->AbreConfiguracao();
    for (int n = 1; n <= 4; ++n)
        ckClasse[n - 1]->setText(m_dm->CaptionClasse(n));
    VinculaCampo(dbPercIni, m_dm->MemVar, QStringLiteral("PERCINI"));
    VinculaCampo(dbPercFim, m_dm->MemVar, QStringLiteral("PERCFIM"));
    // The filter page in use when the window was last closed, written by closeEvent under the same
    // key. With four pages the valid values are 0 to 3: a missing key or a stored 7 both give page
    // 2, "Produto".
    const int aba = TIniFile(ObtemArquivoIni()).ReadInteger(SecaoIni, ChaveAbas, 2);
    pcFiltros->setCurrentIndex(aba >= 0 && aba < pcFiltros->count() ? aba : 2);
    // The window as sender matches neither origin button, so the rules of the current origin are
    // applied without setting the sub-options to their defaults.
    OrigemDadosClick(this);
    AplicaCaixas();
}

void TfrmFmcPre::PreencheCombos()
{
    for (QComboBox* c : {cbFilFor, EdtFilialPro}) {
        PreencheComboDominio(c, DominioFiliais);
        c->setCurrentIndex(-1);
    }
    PreencheComboDominio(cbDepartamento, DominioDepartamentos);
    // Starting with no entry chosen matters: VerificaCondicoes takes an index below 0 as not
    // filled in. With the first entry already selected, checking the box would filter by a
    // department nobody picked.
    cbDepartamento->setCurrentIndex(-1);
    for (int n = 0; n < 4; ++n) {
        // The loop index serves as the domain number too: domains 0 to 3 fill the four class
        // lists, and the department's is the 4 that follows them.
        PreencheComboDominio(cbClasse[n], n);
        cbClasse[n]->setCurrentIndex(-1);
    }
}

void TfrmFmcPre::PreencheTabelas()
{
    // Closed and opened again so that the list is read afresh. Each entry shows the table's
    // description and carries its key as a list of two texts, branch first and code second;
    // MontaFiltro takes them apart by that position.
    TZQuery* t = m_dm->TabelasPrecos;
    t->Close();
    t->Open();
    cbTabela->clear();
    for (t->First(); !t->Eof(); t->Next())
        cbTabela->addItem(t->FieldByName(QStringLiteral("DESPRE")).AsString(),
                          QStringList{t->FieldByName(QStringLiteral("CODFIL")).AsString(),
                                      t->FieldByName(QStringLiteral("CODPRE")).AsString()});
    cbTabela->setCurrentIndex(cbTabela->count() > 0 ? 0 : -1);
}

// On activation the supplier's name follows the branch and code shown.
void TfrmFmcPre::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Supplier codes are sought padded on the left with blanks to six positions, so 123 becomes
    // three blanks and 123. An empty field stays empty instead of turning into six blanks.
    const QString codigo = edCodFor->text().trimmed().isEmpty() ? QString() : PreencheEsquerda(edCodFor->text(), QLatin1Char(' '), 6);
    try {
        m_dm->AbreParceiro(FilialCombo(cbFilFor), codigo);
        edNomFor->setText(m_dm->Parceiro->IsEmpty() ? QString() : m_dm->Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
    } catch (const std::exception&) {
        // The name is just information beside the code, so a failed query blanks it and does not
        // keep the window from being shown.
        edNomFor->clear();
    }
}

TZQuery& TfrmFmcPre::qr_PrePsi() { return *m_dm->qr_PrePsi; }

QString TfrmFmcPre::PrePsiUtiliza() { return m_dm->PrePsiUtiliza(); }

// The basis of the calculation: M for markup, and L, profit, for whatever else the list holds,
// including no choice. It goes with the filter and with the recalculations asked of TEdicaoFPV.
char TfrmFmcPre::OrigemPreco() const { return cbOrigemPreco->currentData().toString() == QLatin1String("M") ? 'M' : 'L'; }

// Rows open means forming. AbreLinhas closes them again when a search fails or finds nothing, and
// ReiniciaTela when the work is over, so no separate flag has to be kept in step.
bool TfrmFmcPre::Formando() const { return m_dm->qrDin_ItensCompra->Active(); }

// ---------------------------------------------------------------------------------------
// Layout

void TfrmFmcPre::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    // Named apart from other windows' panels: the locking keeps its state by name.
    pnPesquisa = Nomeia(new QWidget(this), "pnPesquisaFmcPre");
    pnPesquisa->setFixedWidth(330);
    auto* lp = new QVBoxLayout(pnPesquisa);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* condicoes = Nomeia(new QGroupBox(S("Condições de Busca"), pnPesquisa), "gbCondicoes");
    auto* lc = new QVBoxLayout(condicoes);
    MontaOrigem(condicoes);
    lc->addWidget(gbOrigem);
    pcFiltros = Nomeia(new QTabWidget(condicoes), "pcFiltros");
    tsDadosSobre = Nomeia(new QWidget(pcFiltros), "tsDadosSobre");
    tsSituacao = Nomeia(new QWidget(pcFiltros), "tsSituacao");
    tsProduto = Nomeia(new QWidget(pcFiltros), "tsProduto");
    tsOrdem = Nomeia(new QWidget(pcFiltros), "tsOrdem");
    pcFiltros->addTab(tsDadosSobre, S("Dados sobre"));
    pcFiltros->addTab(tsSituacao, S("Situação"));
    pcFiltros->addTab(tsProduto, S("Produto"));
    pcFiltros->addTab(tsOrdem, S("Ordem"));
    // Each of these four lays its controls on a page created above, so the pages come first.
    MontaDadosSobre();
    MontaSituacao();
    MontaProduto();
    MontaOrdem();
    lc->addWidget(pcFiltros, 1);
    lp->addWidget(condicoes, 1);
    btPesquisar = Nomeia(new QPushButton(S("&Pesquisar"), pnPesquisa), "btPesquisar");
    btPesquisar->setToolTip(S("Pesquisa os itens conforme as condições informadas. Via teclado use F4."));
    btPesquisar->setAutoDefault(false);
    lp->addWidget(btPesquisar);
    raiz->addWidget(pnPesquisa);

    // The conditions may be left collapsed while prices are being formed; ReiniciaTela restores
    // them, since the next search needs them in sight.
    spPesquisa = new TzvSplitter(this, alLeft);
    spPesquisa->SetName(QStringLiteral("spPesquisa"));
    raiz->addWidget(spPesquisa);

    pnDireita = Nomeia(new QWidget(this), "pnDireitaFmcPre");
    auto* ld = new QVBoxLayout(pnDireita);
    ld->setContentsMargins(0, 0, 0, 0);
    auto* meio = new QHBoxLayout;
    MontaGrade(pnDireita);
    meio->addWidget(grdItens, 1);
    meio->addWidget(MontaBarraLateral(pnDireita));
    ld->addLayout(meio, 3);
    MontaZoom(pnDireita);
    ld->addWidget(lvZoom);
    MontaDetalhes(pnDireita);
    ld->addWidget(pcDetalhes, 2);
    ld->addWidget(MontaBarraInferior(pnDireita));
    raiz->addWidget(pnDireita, 1);
    resize(1180, 640);
}

void TfrmFmcPre::MontaOrigem(QWidget* pai)
{
    gbOrigem = Nomeia(new QGroupBox(S("Origem"), pai), "gbOrigem");
    auto* l = new QGridLayout(gbOrigem);
    l->addWidget(new QLabel(S("Formação do preço a partir:"), gbOrigem), 0, 0, 1, 3);
    // Radio buttons exclude each other among those with the same parent. The origin pair and the
    // "Todas"/"Última" pair therefore sit in containers of their own; placed directly in the group
    // box, choosing "Última" would uncheck "da Compra".
    auto* origem = Nomeia(new QWidget(gbOrigem), "pnOrigemDados");
    auto* lo = new QHBoxLayout(origem);
    lo->setContentsMargins(0, 0, 0, 0);
    rbCompra = Nomeia(new QRadioButton(S("da Compra"), origem), "rbCompra");
    rbCadastro = Nomeia(new QRadioButton(S("do Cadastro"), origem), "rbCadastro");
    cdPorSimulacao = Nomeia(new QCheckBox(S("Simulação"), origem), "cdPorSimulacao");
    lo->addWidget(rbCompra);
    lo->addWidget(rbCadastro);
    lo->addWidget(cdPorSimulacao);
    lo->addStretch();
    rbCompra->setChecked(true);
    l->addWidget(origem, 1, 0, 1, 3);
    l->addWidget(new QLabel(S("Origem do preço:"), gbOrigem), 2, 0);
    cbOrigemPreco = Nomeia(new QComboBox(gbOrigem), "cbOrigemPreco");
    cbOrigemPreco->addItem(S("Lucro"), QStringLiteral("L"));
    cbOrigemPreco->addItem(S("Markup"), QStringLiteral("M"));
    cbOrigemPreco->setCurrentIndex(0);
    l->addWidget(cbOrigemPreco, 2, 1, 1, 2);
    auto* compras = Nomeia(new QWidget(gbOrigem), "pnCompras");
    auto* lt = new QHBoxLayout(compras);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(new QLabel(S("Compras:"), compras));
    rbTodas = Nomeia(new QRadioButton(S("Todas"), compras), "rbTodas");
    rbUltima = Nomeia(new QRadioButton(S("Última"), compras), "rbUltima");
    rbTodas->setChecked(true);
    lt->addWidget(rbTodas);
    lt->addWidget(rbUltima);
    lt->addStretch();
    l->addWidget(compras, 3, 0, 1, 3);
}

void TfrmFmcPre::MontaDadosSobre()
{
    auto* l = new QVBoxLayout(tsDadosSobre);
    gbFornecedor = Nomeia(new QGroupBox(S("Fornecedor:"), tsDadosSobre), "gbFornecedor");
    auto* lf = new QGridLayout(gbFornecedor);
    ckFornecedor = Nomeia(new QCheckBox(S("Código"), gbFornecedor), "ckFornecedor");
    cbFilFor = Nomeia(new QComboBox(gbFornecedor), "cbFilFor");
    cbFilFor->setEditable(true);
    cbFilFor->lineEdit()->setMaxLength(3);
    edCodFor = Texto(gbFornecedor, "edCodFor", 6);
    btFornecedor = Reticencias(gbFornecedor, "btFornecedor");
    edNomFor = Descricao(gbFornecedor, "edNomFor");
    DBPARUF = Nomeia(new QComboBox(gbFornecedor), "DBPARUF");
    DBPARUF->setEditable(true);
    DBPARUF->lineEdit()->setMaxLength(2);
    lf->addWidget(ckFornecedor, 0, 0, 1, 2);
    lf->addWidget(cbFilFor, 1, 0);
    lf->addWidget(edCodFor, 1, 1);
    lf->addWidget(btFornecedor, 1, 2);
    lf->addWidget(edNomFor, 2, 0, 1, 3);
    lf->addWidget(new QLabel(S("Estado:"), gbFornecedor), 3, 0);
    lf->addWidget(DBPARUF, 3, 1);
    l->addWidget(gbFornecedor);

    gbDocumento = Nomeia(new QGroupBox(S("Documento:"), tsDadosSobre), "gbDocumento");
    auto* ldoc = new QGridLayout(gbDocumento);
    ckDocumento = Nomeia(new QCheckBox(S("Documento"), gbDocumento), "ckDocumento");
    edFilDoc = TextoMaiusculo(gbDocumento, "edFilDoc", 3);
    edSerie = TextoMaiusculo(gbDocumento, "edSerie", 2);
    edSubserie = TextoMaiusculo(gbDocumento, "edSubserie", 3);
    edNumero = Texto(gbDocumento, "edNumero", 9);
    // Leading blanks are accepted besides digits because AlinhaNumero pads the number on the left
    // to nine positions: 1234 becomes five blanks and 1234, and the padded text must remain valid
    // for further typing.
    edNumero->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^ *[0-9]*$")), edNumero));
    ldoc->addWidget(ckDocumento, 0, 0, 1, 4);
    const char* titulos[] = {"Filial", "Série", "Subsérie", "Número"};
    QLineEdit* campos[] = {edFilDoc, edSerie, edSubserie, edNumero};
    for (int i = 0; i < 4; ++i) {
        ldoc->addWidget(new QLabel(S(titulos[i]), gbDocumento), 1, i);
        ldoc->addWidget(campos[i], 2, i);
    }
    l->addWidget(gbDocumento);

    gbTabela = Nomeia(new QGroupBox(S("Tabela de Preços:"), tsDadosSobre), "gbTabela");
    auto* lt = new QVBoxLayout(gbTabela);
    cbModoTabela = Nomeia(new QComboBox(gbTabela), "cbModoTabela");
    // The letter stored with each entry, not its caption, is what goes into the filter as
    // modoTabela. S and E are the two that need a table chosen in cbTabela; ModoTabelaAlterado
    // enables that list for them alone.
    cbModoTabela->addItem(S("Somente Ativas"), QStringLiteral("A"));
    cbModoTabela->addItem(S("Somente Tabela"), QStringLiteral("S"));
    cbModoTabela->addItem(S("Exceto Tabela"), QStringLiteral("E"));
    cbModoTabela->addItem(S("Todas Tabelas"), QStringLiteral("T"));
    cbTabela = Nomeia(new QComboBox(gbTabela), "cbTabela");
    lt->addWidget(cbModoTabela);
    lt->addWidget(cbTabela);
    l->addWidget(gbTabela);
    l->addStretch();
}

void TfrmFmcPre::MontaSituacao()
{
    auto* l = new QVBoxLayout(tsSituacao);
    gbDatas = Nomeia(new QGroupBox(S("Datas da compra:"), tsSituacao), "gbDatas");
    auto* ld = new QVBoxLayout(gbDatas);
    fdDatas = Nomeia(new TzvFiltroData(gbDatas), "fdDatas");
    // The second argument is the column the date condition is built on. The conditions are
    // collected by MontaFiltro, and just when the origin is the purchase.
    fdDatas->AdicionaLinha(S("Compra"), QStringLiteral("FPV.DATCMP"));
    fdDatas->AdicionaLinha(S("Entrada"), QStringLiteral("FPV.DATOPE"));
    fdDatas->AdicionaLinha(S("Digitação"), QStringLiteral("FPV.ATU_EM"));
    fdDatas->setMinimumHeight(140);
    ld->addWidget(fdDatas);
    l->addWidget(gbDatas);

    gbAtualizacao = Nomeia(new QGroupBox(tsSituacao), "gbAtualizacao");
    auto* la = new QGridLayout(gbAtualizacao);
    ckAtualizacao = Nomeia(new QCheckBox(S("Data de Atualização do Custo"), gbAtualizacao), "ckAtualizacao");
    deAtuIni = Data(gbAtualizacao, "deAtuIni");
    deAtuFim = Data(gbAtualizacao, "deAtuFim");
    la->addWidget(ckAtualizacao, 0, 0, 1, 2);
    la->addWidget(new QLabel(S("Desde"), gbAtualizacao), 1, 0);
    la->addWidget(deAtuIni, 1, 1);
    la->addWidget(new QLabel(S("Até"), gbAtualizacao), 2, 0);
    la->addWidget(deAtuFim, 2, 1);
    l->addWidget(gbAtualizacao);

    gbFormacao = Nomeia(new QGroupBox(tsSituacao), "gbFormacao");
    auto* lf = new QGridLayout(gbFormacao);
    ckFormacao = Nomeia(new QCheckBox(S("Data de Formação"), gbFormacao), "ckFormacao");
    deFormacao = Data(gbFormacao, "deFormacao");
    lf->addWidget(ckFormacao, 0, 0, 1, 2);
    lf->addWidget(new QLabel(S("Anterior à"), gbFormacao), 1, 0);
    lf->addWidget(deFormacao, 1, 1);
    l->addWidget(gbFormacao);
    l->addStretch();
}

void TfrmFmcPre::MontaProduto()
{
    auto* l = new QVBoxLayout(tsProduto);
    gbProduto = Nomeia(new QGroupBox(S("Único produto:"), tsProduto), "gbProduto");
    auto* lp = new QGridLayout(gbProduto);
    ckProduto = Nomeia(new QCheckBox(S("Produto"), gbProduto), "ckProduto");
    EdtFilialPro = Nomeia(new QComboBox(gbProduto), "EdtFilialPro");
    EdtFilialPro->setEditable(true);
    EdtFilialPro->lineEdit()->setMaxLength(3);
    comboDlgcodigo = Texto(gbProduto, "comboDlgcodigo", 15);
    btProduto = Reticencias(gbProduto, "btProduto");
    edDesMatPro = Descricao(gbProduto, "edDesMatPro");
    edEspMatPro = Descricao(gbProduto, "edEspMatPro");
    lp->addWidget(ckProduto, 0, 0, 1, 3);
    lp->addWidget(EdtFilialPro, 1, 0);
    lp->addWidget(comboDlgcodigo, 1, 1);
    lp->addWidget(btProduto, 1, 2);
    lp->addWidget(edDesMatPro, 2, 0, 1, 3);
    lp->addWidget(edEspMatPro, 3, 0, 1, 3);
    l->addWidget(gbProduto);

    gbGrade = Nomeia(new QGroupBox(S(" Item de Grade "), tsProduto), "gbGrade");
    auto* lg = new QGridLayout(gbGrade);
    ckReferencia = Nomeia(new QCheckBox(S("Referência"), gbGrade), "ckReferencia");
    edReferencia = TextoMaiusculo(gbGrade, "edReferencia", 30);
    btReferencia = Reticencias(gbGrade, "btReferencia");
    edDesMatGra = Descricao(gbGrade, "edDesMatGra");
    edEspMatGra = Descricao(gbGrade, "edEspMatGra");
    edIteDiv = Descricao(gbGrade, "edIteDiv");
    edIteSub = Descricao(gbGrade, "edIteSub");
    lg->addWidget(ckReferencia, 0, 0);
    lg->addWidget(edReferencia, 0, 1);
    lg->addWidget(btReferencia, 0, 2);
    lg->addWidget(edDesMatGra, 1, 0, 1, 3);
    lg->addWidget(edEspMatGra, 2, 0, 1, 3);
    lg->addWidget(edIteDiv, 3, 0);
    lg->addWidget(edIteSub, 3, 1, 1, 2);
    l->addWidget(gbGrade);

    gbClasses = Nomeia(new QGroupBox(S("Departamento / Classe:"), tsProduto), "gbClasses");
    auto* lc = new QGridLayout(gbClasses);
    ckDepartamento = Nomeia(new QCheckBox(S("Departamento"), gbClasses), "ckDepartamento");
    cbDepartamento = Nomeia(new QComboBox(gbClasses), "cbDepartamento");
    lc->addWidget(ckDepartamento, 0, 0);
    lc->addWidget(cbDepartamento, 0, 1);
    for (int i = 0; i < 4; ++i) {
        // A provisional caption: FormShow replaces it with the one given by CaptionClasse, which
        // VerificaCondicoes also quotes in its message.
        ckClasse[i] = new QCheckBox(QStringLiteral("Classe%1").arg(i + 1), gbClasses);
        ckClasse[i]->setObjectName(QStringLiteral("ckClasse%1").arg(i + 1));
        cbClasse[i] = new QComboBox(gbClasses);
        cbClasse[i]->setObjectName(QStringLiteral("cbClasse%1").arg(i + 1));
        lc->addWidget(ckClasse[i], i + 1, 0);
        lc->addWidget(cbClasse[i], i + 1, 1);
    }
    lc->setColumnStretch(1, 1);
    l->addWidget(gbClasses);
    l->addStretch();
}

void TfrmFmcPre::MontaOrdem()
{
    auto* l = new QGridLayout(tsOrdem);
    l->addWidget(new QLabel(S("Variação de"), tsOrdem), 0, 0);
    dbPercIni = Texto(tsOrdem, "dbPercIni", 12);
    l->addWidget(dbPercIni, 0, 1);
    l->addWidget(new QLabel(S("até"), tsOrdem), 0, 2);
    dbPercFim = Texto(tsOrdem, "dbPercFim", 12);
    l->addWidget(dbPercFim, 0, 3);
    l->addWidget(new QLabel(S("Ordenação"), tsOrdem), 1, 0);
    // The position in this list is what MontaFiltro sends as the order, so moving or inserting an
    // entry changes the meaning of the number the search receives.
    DBComboOrd = Nomeia(new QComboBox(tsOrdem), "DBComboOrd");
    DBComboOrd->addItems({S("Documento, Produto e Tab.Preço"), S("Produto, Tab.Preço e Documento"),
                          S("Tab.Preço, Produto e Documento")});
    DBComboOrd->setCurrentIndex(0);
    l->addWidget(DBComboOrd, 1, 1, 1, 3);
    l->setRowStretch(2, 1);
}

namespace {
// Describes one grid column as texts separated by tabs: field, width, title, read-only mark and,
// when given, the group over the title. The mark follows from Editaveis: EDPERLUC with width 9
// gets F and can be typed into, CODMAT gets T. Making a column editable thus starts in that list,
// not here.
QString Coluna(const char* campo, int largura, const QString& titulo, const QString& grupo = QString())
{
    const QString c = QString::fromLatin1(campo);
    QString s = c + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + titulo + QLatin1Char('\t')
                + (Editaveis.contains(c) ? QLatin1Char('F') : QLatin1Char('T'));
    if (!grupo.isEmpty())
        s += QLatin1Char('\t') + grupo;
    return s;
}
} // namespace

void TfrmFmcPre::MontaGrade(QWidget* pai)
{
    grdItens = Nomeia(new TZGrade(pai), "grdItens");
    grdItens->AllowInsert = false;
    grdItens->AllowDelete = false;
    const QString sugestao = S("Sugestão"), elasticidade = S("Elasticidade");
    grdItens->SetSelected({Coluna("ALTERADO", 7, S("Aceitar~Preço")), Coluna("FILMAT", 5, S("Filial")),
                           Coluna("CODMAT", 8, S("Código")), Coluna("REFPRO", 14, S("Referência")),
                           Coluna("DESPRE", 16, S("Tabela")), Coluna("EDPERLUC", 9, S("%~Lucro")),
                           Coluna("EDPRECAL", 11, S("Preço")), Coluna("MULTIP", 9, S("Multiplicador")),
                           Coluna("EDPREMUL", 11, S("Preço com~Multiplicador")), Coluna("ACASUG", 6, S("Acatar"), sugestao),
                           Coluna("PRESUG", 10, S("Preço"), sugestao), Coluna("MARKUPCAL", 9, S("Markup~Calculado")),
                           Coluna("MARKUP", 9, S("Markup~Cadastrado")), Coluna("DOCUME", 24, S("Documento/~Fornecedor")),
                           Coluna("DESMAT", 24, S("Descrição")), Coluna("ESPMAT", 18, S("Especificação")),
                           Coluna("ITEDIV", 8, S("Divisão")), Coluna("ITESUB", 8, S("Subdivisão")),
                           Coluna("FINALIDADE_TPR", 9, S("Finalidade")), Coluna("VLRMRK", 10, S("Valor de~Markup")),
                           Coluna("PRECOV", 10, S("Preço~anterior")), Coluna("UF_TPR", 6, S("Estado")),
                           Coluna("RESICM", 7, S("%~Icms")), Coluna("ULTELA", 9, elasticidade, elasticidade),
                           Coluna("DIAELA", 7, S("Núm. Dias"), elasticidade),
                           Coluna("DESULTELA", 10, S("Descrição"), elasticidade)});
    // The two mark columns keep different values: ALTERADO is A or a blank, ACASUG is T or F.
    grdItens->DefineColunaMarca(QStringLiteral("ALTERADO"), QStringLiteral("A"), QStringLiteral(" "));
    grdItens->DefineColunaMarca(QStringLiteral("ACASUG"), QStringLiteral("T"), QStringLiteral("F"));
    grdItens->SetDataSet(m_dm->qrDin_ItensCompra);
    // The fixed column is the first of the list above, ALTERADO, so the acceptance mark stays in
    // view when the grid is scrolled sideways. Another column put before it would take its place.
    grdItens->SetColunasFixas(1);
    grdItens->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) { PintaCelula(campo, a); };
}

QWidget* TfrmFmcPre::MontaBarraLateral(QWidget* pai)
{
    auto* barra = Nomeia(new QWidget(pai), "pnBarraLateral");
    auto* l = new QVBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    const auto botao = [barra, l](const char* nome, const QString& texto, QStyle::StandardPixmap figura, const QString& dica) {
        auto* b = Nomeia(new QToolButton(barra), nome);
        b->setText(texto);
        b->setIcon(barra->style()->standardIcon(figura));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setToolTip(dica);
        // Without focus on the buttons, a click on the bar leaves the focus where it was, in the
        // grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(64);
        l->addWidget(b);
        return b;
    };
    btZoom = botao("btZoom", S("Zoom"), QStyle::SP_FileDialogDetailedView, S("Desativa exibição detalhada"));
    btDesfaz = botao("btDesfaz", S("Desfaz"), QStyle::SP_ArrowBack, S("Retorna a situação original do item atual"));
    btInverte = botao("btInverte", S("Inverte"), QStyle::SP_BrowserReload, S("Inverte a seleção atual"));
    btMarca = botao("btMarca", S("Marca"), QStyle::SP_DialogApplyButton, S("Marca todos os itens"));
    btDesmarca = botao("btDesmarca", S("Desmarca"), QStyle::SP_DialogResetButton, S("Desmarca todos os itens"));
    btSugestoes = botao("btSugestoes", S("Sugestões"), QStyle::SP_DialogYesButton, S("Aplica os preços sugeridos"));
    l->addStretch();

    // The three menus differ just in texts and in the action number, which MarcaColuna reads as 0
    // invert, 1 mark and -1 unmark. The number is captured by value, since the parameter is gone
    // by the time an entry is chosen.
    const auto menu = [this](const char* nome, const QString& aceitar, const QString& acatar, int acao) {
        auto* m = Nomeia(new QMenu(this), nome);
        connect(m->addAction(aceitar), &QAction::triggered, this, [this, acao] { MarcaColuna(acao, TEdicaoFPV::cAceitar); });
        connect(m->addAction(acatar), &QAction::triggered, this, [this, acao] { MarcaColuna(acao, TEdicaoFPV::cAcatar); });
        return m;
    };
    pmInverte = menu("pmInverte", S("Inverter seleção da coluna 'Aceitar Preço'"), S("Inverter seleção da coluna 'Acatar'"), 0);
    pmMarca = menu("pmMarca", S("Marcar itens da coluna 'Aceitar Preço'"), S("Marcar itens da coluna 'Acatar'"), 1);
    pmDesmarca = menu("pmDesmarca", S("Desmarcar itens da coluna 'Aceitar Preço'"), S("Desmarcar itens da coluna 'Acatar'"), -1);
    return barra;
}

void TfrmFmcPre::MontaZoom(QWidget* pai)
{
    lvZoom = Nomeia(new QTreeWidget(pai), "lvZoom");
    lvZoom->setColumnCount(4);
    lvZoom->setHeaderLabels({S("Descrição"), S("Especificação"), S("Divisão"), S("Subdivisão")});
    lvZoom->setRootIsDecorated(false);
    lvZoom->setFocusPolicy(Qt::NoFocus);
    // The single line of the panel is created empty here and stays; AtualizaDetalhes only rewrites
    // its texts. The four columns follow the order of ColunasProduto.
    lvZoom->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString(), QString(), QString()}));
    // Tall enough for the header and that one line of text.
    lvZoom->setFixedHeight(lvZoom->header()->sizeHint().height() + lvZoom->fontMetrics().height() + 12);
    lvZoom->header()->setSectionResizeMode(QHeaderView::Stretch);
}

// A value of the current row on a detail page (see AtualizaDetalhes).
QLabel* TfrmFmcPre::Valor(QWidget* pai, const char* campo)
{
    // Besides making the label, it enters the pair of field and label in m_valores, and that is
    // how AtualizaDetalhes finds what to fill. A field shown on more than one page gets a numbered
    // object name: CUSAQS is dbCUSAQS on the acquisition cost page and dbCUSAQS_2 on the final
    // values page, so the names stay distinct.
    const QString nome = QString::fromLatin1(campo);
    int repetidos = 0;
    for (const auto& v : m_valores)
        repetidos += v.first == nome;
    auto* r = new QLabel(pai);
    r->setObjectName(QStringLiteral("db") + nome + (repetidos ? QStringLiteral("_%1").arg(repetidos + 1) : QString()));
    r->setTextInteractionFlags(Qt::TextSelectableByMouse);
    r->setMinimumWidth(70);
    r->setFrameShape(QFrame::StyledPanel);
    m_valores.append({nome, r});
    return r;
}

namespace {
// A page of the detail tabs whose content scrolls when the window is small.
QWidget* Pagina(QTabWidget* abas, const char* nome, const QString& titulo, QWidget*& conteudo)
{
    // Two widgets come out of this: the scroll area, returned, is the tab itself and serves to
    // find or hide it; the inner widget, handed over in conteudo, is where the page's layout goes.
    auto* rolagem = Nomeia(new QScrollArea(abas), nome);
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    conteudo = new QWidget(rolagem);
    rolagem->setWidget(conteudo);
    abas->addTab(rolagem, titulo);
    return rolagem;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, Qt::Alignment alinhamento = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* r = new QLabel(texto, pai);
    r->setAlignment(alinhamento);
    return r;
}

QLabel* Sinal(QWidget* pai, const char* nome, const QString& texto)
{
    auto* r = Nomeia(new QLabel(texto, pai), nome);
    // The sign can be blank for some rows; the minimum width keeps room for it.
    r->setMinimumWidth(24);
    return r;
}
} // namespace

void TfrmFmcPre::MontaDetalhes(QWidget* pai)
{
    pcDetalhes = Nomeia(new QTabWidget(pai), "pcDetalhes");
    MontaPaginaCompra();
    QWidget* obs = nullptr;
    tsObs = Pagina(pcDetalhes, "tsObs", S("Obs."), obs);
    auto* lo = new QVBoxLayout(obs);
    reObs = Nomeia(new TZRichEdit(obs), "reObs");
    reObs->DefineTravado(true);
    lo->addWidget(reObs);
    MontaPaginaItem();
    MontaPaginaCustoAquisicao();
    MontaPaginaCustoVenda();
    MontaPaginaValoresFinais();
}

void TfrmFmcPre::MontaPaginaCompra()
{
    QWidget* c = nullptr;
    tsCompra = Pagina(pcDetalhes, "tsCompra", S("Compra"), c);
    auto* g = new QGridLayout(c);
    // coluna counts pairs of title and value, so it is doubled for the grid: pair 1 has its title
    // in column 2 and its values in column 3. A line may have up to three fields; those not given
    // are null and are skipped.
    struct Linha {
        int linha, coluna;
        const char* titulo;
        const char* campos[3];
    };
    const Linha linhas[] = {
        {0, 0, "Documento:", {"DOCUME"}}, {0, 1, "Fornecedor:", {"FILFOR", "CODFOR", "NOMCLI"}},
        {1, 0, "Entrada:", {"DATOPE"}}, {1, 1, "Compra:", {"DATCMP"}}, {1, 2, "Digitação:", {"ATU_EM"}},
        {2, 0, "Frete:", {"VLRFRE"}}, {2, 1, "Desconto:", {"DESCON"}}, {2, 2, "ICMS:", {"ICMCOM"}},
        {3, 0, "Seguro:", {"VLRSEG"}}, {3, 1, "IPI:", {"IPICOM"}}, {3, 2, "ICMS substituído:", {"VLRSUB"}},
        {4, 0, "ICMS ST Retido:", {"VLRRET_ITE"}}, {4, 1, "% MVA:", {"MVACOM"}},
        {5, 0, "Outras despesas inclusas na parcela:", {"DESPAR"}}, {5, 1, "Outras despesas de pagamento avulso:", {"OUTDES"}},
        {6, 0, "Valor da compra:", {"VLRTOT"}}, {6, 1, "Outras taxas:", {"OUTTAX"}}, {6, 2, "Total líquido:", {"VLRLIQ"}},
    };
    for (const Linha& l : linhas) {
        g->addWidget(Rotulo(c, S(l.titulo)), l.linha, l.coluna * 2);
        auto* valores = new QHBoxLayout;
        for (const char* campo : l.campos)
            if (campo)
                valores->addWidget(Valor(c, campo), QString::fromLatin1(campo) == QLatin1String("NOMCLI") ? 2 : 1);
        g->addLayout(valores, l.linha, l.coluna * 2 + 1);
    }
    g->setRowStretch(7, 1);
}

void TfrmFmcPre::MontaPaginaItem()
{
    QWidget* c = nullptr;
    tsItem = Pagina(pcDetalhes, "tsItem", S("Item"), c);
    auto* g = new QGridLayout(c);
    struct Linha {
        int linha, coluna;
        const char* titulo;
        const char* campo;
    };
    const Linha linhas[] = {
        {0, 0, "Item:", "NUMITE"},        {0, 1, "Filial:", "FILMAT"},          {0, 2, "Código:", "CODMAT"},
        {1, 0, "Referência:", "REFPRO"},  {1, 1, "Descrição:", "DESMAT"},       {1, 2, "Especificação:", "ESPMAT"},
        {2, 0, "Divisão:", "ITEDIV"},     {2, 1, "Subdivisão:", "ITESUB"},      {2, 2, "Quantidade:", "QTDMOV"},
        {3, 0, "Valor total:", "VLRMOV"}, {3, 1, "Pauta Fiscal:", "PAUTAF"},    {3, 2, "Código NCM:", "CODNCM"},
        {4, 0, "Tipo do MP do BEM:", "DESC_TIPMPB"},
    };
    for (const Linha& l : linhas) {
        g->addWidget(Rotulo(c, S(l.titulo)), l.linha, l.coluna * 2);
        g->addWidget(Valor(c, l.campo), l.linha, l.coluna * 2 + 1);
    }
    lbSubFed = Nomeia(new QLabel(S("Produto sobre o Regime de Substituição Federal"), c), "lbSubFed");
    lbSubFed->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lbSubFed->setVisible(false);
    g->addWidget(lbSubFed, 4, 2, 1, 4);
    g->setRowStretch(5, 1);
}

void TfrmFmcPre::MontaPaginaCustoAquisicao()
{
    QWidget* c = nullptr;
    tsCustoAquisicao = Pagina(pcDetalhes, "tsCustoAquisicao", S("Custo de aquisição"), c);
    auto* g = new QGridLayout(c);
    g->addWidget(Rotulo(c, S("%"), Qt::AlignCenter), 0, 2);
    g->addWidget(Rotulo(c, S("Valor"), Qt::AlignCenter), 0, 3);
    g->addWidget(Rotulo(c, S("Part. %"), Qt::AlignCenter), 0, 4);
    lbSinalDes = Sinal(c, "lbSinalDes", QString());
    lbSinalDesEsp = Sinal(c, "lbSinalDesEsp", QString());
    lbSinalIcm = Sinal(c, "lbSinalIcm", QString());
    lbSinalIcmFre = Sinal(c, "lbSinalIcmFre", QString());
    // A line takes its sign either from a label, which AtualizaSinais fills for each row, or from
    // the fixed text when the label is null. A null taxa leaves the percentage column empty.
    struct Linha {
        QLabel* sinal;
        const char* fixo;
        const char* titulo;
        const char *taxa, *valor, *participacao;
    };
    const Linha linhas[] = {
        {nullptr, "", "Valor unitário:", nullptr, "VLRUNI", "PARVLR"},
        {lbSinalDes, "", "Desconto/Acréscimo:", nullptr, "DESITE", "PARDES"},
        {lbSinalDesEsp, "", "Desc./Acre. Financeiro:", nullptr, "VLRDESESP", "PARDESESP"},
        {nullptr, "(+)", "Frete:", nullptr, "FREITE", "PARFRE"},
        {nullptr, "(+)", "IPI:", "IPIITE", "VLRIPI", "PARIPI"},
        {lbSinalIcm, "", "ICMS da compra*:", "ICMITE", "VLRICM", "PARICM"},
        {nullptr, "(+)", "ICMS substituído:", nullptr, "SUBITE", "PARSUB"},
        {nullptr, "(+)", "ICMS ST retido na fonte:", nullptr, "VLRRET_UNI", "VLRRET_PAR"},
        {lbSinalIcmFre, "", "ICMS do Frete*:", "ALIFRE", "ICMFRE", "PICFRE"},
        {nullptr, "(+)", "ICMS ST Frete:", nullptr, "ST_FRE", "PSTFRE"},
        {nullptr, "(+)", "Seguro:", nullptr, "SEGITE", "PARSEG"},
        {nullptr, "(+)", "Outras despesas:", nullptr, "OUTRAS", "PAROUT"},
        {nullptr, "(+)", "Outras taxas:", nullptr, "TAXITE", "PARTAX"},
        {nullptr, "(-)", "PIS/COFINS:", "PISCOFINS", "VLR_PISCOF", "PAR_PISCOF"},
        {nullptr, "(-)", "PIS/COFINS Frete:", nullptr, "PISFRE", "PFRPIS"},
        {nullptr, "(-)", "ICMS Agregado:", "ALIICMAGR", "VLRICMAGR", "PARICMAGR"},
        {nullptr, "=", "Custo de Aquisição", nullptr, "CUSAQS", "PARAQS"},
    };
    int n = 1;
    for (const Linha& l : linhas) {
        g->addWidget(l.sinal ? l.sinal : Rotulo(c, S(l.fixo), Qt::AlignCenter), n, 0);
        g->addWidget(Rotulo(c, S(l.titulo)), n, 1);
        if (l.taxa)
            g->addWidget(Valor(c, l.taxa), n, 2);
        g->addWidget(Valor(c, l.valor), n, 3);
        g->addWidget(Valor(c, l.participacao), n, 4);
        ++n;
    }
    btAjudaDesEsp = Nomeia(new QToolButton(c), "btAjudaDesEsp");
    btAjudaDesEsp->setText(QStringLiteral("?"));
    btAjudaDesEsp->setFocusPolicy(Qt::NoFocus);
    // Row 3 is the "Desc./Acre. Financeiro" line, as the numbering starts at 1 below the headings.
    // A line inserted above it in the table means moving this button too.
    g->addWidget(btAjudaDesEsp, 3, 5);
    g->addWidget(Rotulo(c, S("*Produtos sob o Regime de ST não possuem crédito de ICMS"), Qt::AlignLeft), n, 1, 1, 5);
    g->setColumnStretch(6, 1);
    g->setRowStretch(n + 1, 1);
}

void TfrmFmcPre::MontaPaginaCustoVenda()
{
    QWidget* c = nullptr;
    tsCustoVenda = Pagina(pcDetalhes, "tsCustoVenda", S("Custo de venda"), c);
    auto* g = new QGridLayout(c);
    g->addWidget(Rotulo(c, S("%"), Qt::AlignCenter), 0, 1);
    g->addWidget(Rotulo(c, S("Valor"), Qt::AlignCenter), 0, 2);
    g->addWidget(Rotulo(c, S("Part. %"), Qt::AlignCenter), 0, 3);
    struct Linha {
        const char *titulo, *taxa, *valor, *participacao;
    };
    const Linha linhas[] = {
        {"PIS:", "VENPIS", "VLR_VENPIS", "PAR_VENPIS"},
        {"Cofins:", "VENCOF", "VLR_VENCOF", "PAR_VENCOF"},
        {"Contr. Social:", "PERSOC", "VLRSOC", "PARCTS"},
        {"Imp. Renda:", "PERIRE", "VLRIRE", "PARIRE"},
        {"Comissão:", "PERCOM", "VLRCOM", "PARCOM"},
        {"Desp. operacional variável:", "PEROPE", "VLROPE", "PAROPE"},
        {"ICMS na venda:", "PERIVE", "VLRIVE", "PARIVE"},
    };
    int n = 1;
    for (const Linha& l : linhas) {
        g->addWidget(Rotulo(c, S(l.titulo)), n, 0);
        g->addWidget(Valor(c, l.taxa), n, 1);
        g->addWidget(Valor(c, l.valor), n, 2);
        g->addWidget(Valor(c, l.participacao), n, 3);
        ++n;
    }
    g->addWidget(Rotulo(c, S("Custo Total Venda:")), n, 0);
    g->addWidget(Valor(c, "TOTVEN"), n, 2);
    ckIsentoMPBem = Nomeia(new QCheckBox(S("Isento de PIS/COFINS na venda pelo MP do BEM"), c), "ckIsentoMPBem");
    // Not for the user to change: it reflects the ISEMPB field of the current row.
    ckIsentoMPBem->setEnabled(false);
    g->addWidget(ckIsentoMPBem, n + 1, 0, 1, 4);
    lbTextoMPBem = Nomeia(new QLabel(c), "lbTextoMPBem");
    lbTextoMPBem->setWordWrap(true);
    g->addWidget(lbTextoMPBem, n + 2, 0, 1, 5);
    g->setColumnStretch(4, 1);
    g->setRowStretch(n + 3, 1);
}

void TfrmFmcPre::MontaPaginaValoresFinais()
{
    QWidget* c = nullptr;
    tsValoresFinais = Pagina(pcDetalhes, "tsValoresFinais", S("Valores finais"), c);
    auto* g = new QGridLayout(c);
    g->addWidget(Rotulo(c, S("%"), Qt::AlignCenter), 0, 2);
    g->addWidget(Rotulo(c, S("Valor"), Qt::AlignCenter), 0, 3);
    struct Linha {
        const char *sinal, *titulo, *taxa, *valor;
    };
    // EDPERLUC and EDPRECAL are the very fields typed in the grid, so this page follows an edit as
    // soon as CelulaDigitada refreshes the details.
    const Linha linhas[] = {
        {"", "Custo de Aquisição", nullptr, "CUSAQS"},
        {"(+)", "Custo Total Venda:", nullptr, "TOTVEN"},
        {"(+)", "Desp. operacional fixa:", "PEROPEFIX", "VLROPEFIX"},
        {"=", "Custo final:", nullptr, "CUSFIN"},
        {"(+)", "Lucro projetado:", "EDPERLUC", "VLRLUC"},
        {"=", "Preço de Venda Calculado:", nullptr, "EDPRECAL"},
    };
    int n = 1;
    for (const Linha& l : linhas) {
        g->addWidget(Rotulo(c, S(l.sinal), Qt::AlignCenter), n, 0);
        g->addWidget(Rotulo(c, S(l.titulo)), n, 1);
        if (l.taxa)
            g->addWidget(Valor(c, l.taxa), n, 2);
        g->addWidget(Valor(c, l.valor), n, 3);
        ++n;
    }
    g->addWidget(Rotulo(c, S("(*) Lucro Projetado = Preço Venda  Calculado x % Lucro Projetado"), Qt::AlignLeft), n, 1, 1, 3);
    g->addWidget(Rotulo(c, S("Elasticidade")), 1, 5);
    g->addWidget(Valor(c, "ULTELA"), 1, 6);
    g->addWidget(Rotulo(c, S("Número Dias Elasticidade")), 2, 5);
    g->addWidget(Valor(c, "DIAELA"), 2, 6);
    g->addWidget(Rotulo(c, S("Descrição Elasticidade")), 3, 5);
    g->addWidget(Valor(c, "DESULTELA"), 3, 6);
    g->setColumnStretch(4, 1);
    g->setColumnStretch(7, 1);
    g->setRowStretch(n + 1, 1);
}

QWidget* TfrmFmcPre::MontaBarraInferior(QWidget* pai)
{
    auto* barra = Nomeia(new QWidget(pai), "pnBarraInferior");
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    btMarkupCadastrado = Nomeia(new QPushButton(S("&Markup Cadastrado"), barra), "btMarkupCadastrado");
    btImprimir = Nomeia(new QPushButton(S("&Imprimir"), barra), "btImprimir");
    btImprimir->setToolTip(S("Imprime relatórios. Via teclado use F8."));
    btCancelar = Nomeia(new QPushButton(S("&Cancelar"), barra), "btCancelar");
    btCancelar->setToolTip(S("Cancela a operação. Via teclado use Esc."));
    btProgramar = Nomeia(new QToolButton(barra), "btProgramar");
    btProgramar->setText(S("P&rogramar"));
    btProgramar->setToolTip(S("Programa preços de venda. Via teclado use F12"));
    // The button has two parts: its face programs the prices without storing markup or profit, as
    // the first menu entry does, and the arrow opens the menu with the variants that store them.
    btProgramar->setPopupMode(QToolButton::MenuButtonPopup);
    btProgramar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pmProgramar = Nomeia(new QMenu(this), "pmProgramar");
    // The action is taken by reference to the pointer, so the new entry is stored straight into
    // the window's member, which Conecta uses afterwards.
    const auto item = [this](QAction*& a, const char* nome, const QString& texto, const QString& dica) {
        a = pmProgramar->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        a->setToolTip(dica);
        a->setStatusTip(dica);
    };
    item(acProgramar, "acProgramar", S("Programar"), QString());
    item(acProgramarMarkup, "acProgramarMarkup", S("Programar (Markup)"), S("Programa preços de venda e gravar os markups."));
    item(acProgramarLucro, "acProgramarLucro", S("Programar (% Lucro)"), S("Programa preços de venda e gravar % de Lucro."));
    item(acProgramarMarkupLucro, "acProgramarMarkupLucro", S("Programar (Markup e % Lucro)"),
         S("Programa preços de venda e gravar os Markups e a % de Lucro."));
    pmProgramar->setToolTipsVisible(true);
    btProgramar->setMenu(pmProgramar);
    for (QPushButton* b : {btMarkupCadastrado, btImprimir, btCancelar})
        b->setAutoDefault(false);
    l->addWidget(btMarkupCadastrado);
    l->addStretch();
    l->addWidget(btImprimir);
    l->addWidget(btCancelar);
    l->addWidget(btProgramar);
    return barra;
}

// ---------------------------------------------------------------------------------------
// Events

void TfrmFmcPre::Conecta()
{
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(rbCompra, &QRadioButton::clicked, this, [this] { OrigemDadosClick(rbCompra); });
    connect(rbCadastro, &QRadioButton::clicked, this, [this] { OrigemDadosClick(rbCadastro); });
    connect(rbTodas, &QRadioButton::clicked, this, [this] { rbTodasClick(); });
    connect(rbUltima, &QRadioButton::clicked, this, [this] { rbUltimaClick(); });
    connect(btFornecedor, &QToolButton::clicked, this, [this] { SelecionaFornecedor(QString(), QString()); });
    connect(btProduto, &QToolButton::clicked, this, [this] { SelecionaProduto(QString(), QString()); });
    connect(btReferencia, &QToolButton::clicked, this, [this] { SelecionaItemGrade(QString()); });
    connect(cbModoTabela, &QComboBox::currentIndexChanged, this, [this] { ModoTabelaAlterado(); });
    // These fields have a rule to run when they are left, such as padding a code or looking it up.
    // eventFilter runs it on FocusOut.
    for (QWidget* w : std::initializer_list<QWidget*>{edCodFor, edSubserie, edNumero, comboDlgcodigo, edReferencia, DBPARUF})
        w->installEventFilter(this);
    // F4 searches from any condition: a list or a date would take it to open its drop-down.
    for (QWidget* w : pnPesquisa->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            w->installEventFilter(this);

    connect(btZoom, &QToolButton::clicked, this, [this] { ZoomClick(); });
    connect(btDesfaz, &QToolButton::clicked, this,
            [this] { Acao([this] { TEdicaoFPV::DesfazLinha(*m_dm->qrDin_ItensCompra, *this, OrigemPreco()); }); });
    // A structured binding cannot be captured by name before C++20, hence the copy m = m. What is
    // copied is the address of the menu member, read when the button is clicked.
    for (auto [b, m] : {std::pair{btInverte, &pmInverte}, std::pair{btMarca, &pmMarca}, std::pair{btDesmarca, &pmDesmarca}})
        connect(b, &QToolButton::clicked, this, [m = m] { (*m)->popup(QCursor::pos()); });
    connect(btSugestoes, &QToolButton::clicked, this,
            [this] { Acao([this] { TEdicaoFPV::AplicaSugestoes(*m_dm->qrDin_ItensCompra, *this, OrigemPreco()); }); });
    connect(btMarkupCadastrado, &QPushButton::clicked, this,
            [this] { Acao([this] { TEdicaoFPV::AplicaMarkupCadastrado(*m_dm->qrDin_ItensCompra, *this); }); });
    connect(btAjudaDesEsp, &QToolButton::clicked, this, [] {
        MostraMensagem(S("% de Desconto/Acréscimo financeiro especial para formação de preço de venda."), Aviso, 2);
    });
    connect(btImprimir, &QPushButton::clicked, this, [this] { ImprimirClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btProgramar, &QToolButton::clicked, this, [this] { Programa(false, false); });
    connect(acProgramar, &QAction::triggered, this, [this] { Programa(false, false); });
    connect(acProgramarMarkup, &QAction::triggered, this, [this] { Programa(true, false); });
    connect(acProgramarLucro, &QAction::triggered, this, [this] { Programa(false, true); });
    connect(acProgramarMarkupLucro, &QAction::triggered, this, [this] { Programa(true, true); });
    connect(grdItens->Modelo(), &TZDataSetModel::CelulaAlterada, this, [this](int campo) { CelulaDigitada(campo); });
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // The detail labels are not bound to the fields. They are refilled when the rows are opened or
    // reloaded, when the cursor moves and when the current row changes; a change in another row is
    // of no interest to them.
    for (auto sinal : {&TZQuery::Aberto, &TZQuery::LinhasRecarregadas})
        connect(q, sinal, this, [this] { AtualizaDetalhes(); });
    connect(q, &TZQuery::CursorMovido, this, [this] { AtualizaDetalhes(); });
    // A typed cell's rule changes its row field by field; the details follow once at its end.
    connect(q, &TZQuery::LinhaAlterada, this, [this](int linha) {
        if (!m_tratandoCelula && linha == m_dm->qrDin_ItensCompra->LinhaAtual())
            AtualizaDetalhes();
    });
    ConectaCaixas();
}

// Each check box enables its controls; "Produto" and "Referência" exclude each other.
void TfrmFmcPre::ConectaCaixas()
{
    std::vector<QCheckBox*> caixas{ckFornecedor, ckDocumento, ckAtualizacao, ckFormacao, ckProduto, ckReferencia, ckDepartamento};
    caixas.insert(caixas.end(), ckClasse.begin(), ckClasse.end());
    // toggled also answers changes made by code, so the controls follow a box that
    // OrigemDadosClick or an external entry checks or clears.
    for (QCheckBox* c : caixas)
        connect(c, &QCheckBox::toggled, this, [this, c] { HabilitaCaixa(c); });
    // clicked answers the user alone. Code that checks one of these two boxes must clear the other
    // itself, as AbreFormacaoPrecoExterna does.
    connect(ckProduto, &QCheckBox::clicked, this, [this] { ExclusaoProdutoReferencia(ckProduto); });
    connect(ckReferencia, &QCheckBox::clicked, this, [this] { ExclusaoProdutoReferencia(ckReferencia); });
}

void TfrmFmcPre::HabilitaCaixa(QCheckBox* caixa)
{
    std::vector<QWidget*> controles;
    if (caixa == ckFornecedor)
        controles = {cbFilFor, edCodFor, btFornecedor, DBPARUF};
    else if (caixa == ckDocumento)
        controles = {edFilDoc, edSerie, edSubserie, edNumero};
    else if (caixa == ckAtualizacao)
        controles = {deAtuIni, deAtuFim};
    else if (caixa == ckFormacao)
        controles = {deFormacao};
    else if (caixa == ckProduto)
        controles = {EdtFilialPro, comboDlgcodigo, btProduto};
    else if (caixa == ckReferencia)
        controles = {edReferencia, btReferencia};
    else if (caixa == ckDepartamento)
        controles = {cbDepartamento};
    for (int n = 0; n < 4; ++n)
        if (caixa == ckClasse[n])
            controles = {cbClasse[n]};
    // Being checked is not enough: the box must be enabled too, and in Qt a box inside a disabled
    // group or panel counts as disabled. The panel and the box must thus be enabled before this
    // runs, or the controls stay closed.
    const bool liga = caixa->isChecked() && caixa->isEnabled();
    for (QWidget* w : controles)
        w->setEnabled(liga);
}

void TfrmFmcPre::AplicaCaixas()
{
    // toggled is not raised when a box is merely enabled or disabled, so after such changes every
    // box has its rule applied again here.
    for (QCheckBox* c : {ckFornecedor, ckDocumento, ckAtualizacao, ckFormacao, ckProduto, ckReferencia, ckDepartamento})
        HabilitaCaixa(c);
    for (QCheckBox* c : ckClasse)
        HabilitaCaixa(c);
    ModoTabelaAlterado();
}

void TfrmFmcPre::ExclusaoProdutoReferencia(QCheckBox* marcada)
{
    // Clearing a box leaves the other alone, so both may be off and the search then has no product
    // filter. Checking one clears the other, and the toggled signal that follows closes the
    // other's controls.
    if (!marcada->isChecked())
        return;
    (marcada == ckProduto ? ckReferencia : ckProduto)->setChecked(false);
}

// The table chooser only for "Somente Tabela" and "Exceto Tabela".
void TfrmFmcPre::ModoTabelaAlterado()
{
    const QString modo = cbModoTabela->currentData().toString();
    cbTabela->setEnabled(modo == QLatin1String("S") || modo == QLatin1String("E"));
}

// The origin's rules. Clicked by the user (the sender one of the two origins), the
// sub-options are first set to their defaults; called by code with another sender, they
// are kept.
void TfrmFmcPre::OrigemDadosClick(QObject* sender)
{
    // The sender's name tells a click from a call by code. A null sender gives an empty name and
    // so counts as code.
    const QString nome = sender ? sender->objectName().toLower() : QString();
    const bool cadastro = rbCadastro->isChecked();
    if (nome == QLatin1String("rbcadastro") || nome == QLatin1String("rbcompra")) {
        // "Simulação" starts checked with the catalogue and unchecked with the purchase. "Todas"
        // and "Última" speak of purchases: with the catalogue neither is left checked, and going
        // back to the purchase chooses "Todas".
        cdPorSimulacao->setChecked(cadastro);
        if (cadastro) {
            Desmarca(rbTodas);
            Desmarca(rbUltima);
        } else {
            rbTodas->setChecked(true);
        }
    }
    cdPorSimulacao->setEnabled(cadastro);
    rbTodas->setEnabled(!cadastro);
    rbUltima->setEnabled(!cadastro);
    if (cadastro) {
        ckFornecedor->setEnabled(true);
        // Cleared as well as disabled: MontaFiltro looks just at whether the box is checked, so a
        // document left checked would go on filtering catalogue products.
        ckDocumento->setChecked(false);
        ckDocumento->setEnabled(false);
    } else {
        ckDocumento->setEnabled(true);
        // The cost update period belongs to the catalogue. It is cleared here for the same reason,
        // since the checks and the filter test the mark and not whether the box is enabled.
        ckAtualizacao->setChecked(false);
        // Which purchases are sought decides whether a supplier can be given, so the rule of the
        // option now checked is applied again.
        if (rbUltima->isChecked())
            rbUltimaClick();
        else
            rbTodasClick();
    }
    gbDocumento->setEnabled(!cadastro);
    gbDatas->setEnabled(!cadastro);
    ckAtualizacao->setEnabled(cadastro);
    // "Compra" and "Obs." show the purchase's data, which catalogue rows do not come from. The
    // pages are hidden, not removed, so they are still kept up to date and come back in the same
    // place.
    pcDetalhes->setTabVisible(pcDetalhes->indexOf(tsCompra), !cadastro);
    pcDetalhes->setTabVisible(pcDetalhes->indexOf(tsObs), !cadastro);
    // Comes last because the boxes and groups were enabled or disabled above, and HabilitaCaixa
    // judges by their final state.
    AplicaCaixas();
}

void TfrmFmcPre::rbUltimaClick()
{
    // With the last purchase the supplier is not a condition: the box is cleared and locked.
    // HabilitaCaixa is called outright because a box that was already clear raises no toggled
    // signal.
    ckFornecedor->setChecked(false);
    ckFornecedor->setEnabled(false);
    HabilitaCaixa(ckFornecedor);
}

void TfrmFmcPre::rbTodasClick()
{
    // The supplier may be chosen again, but the box is not checked here; its fields open just if
    // it already was.
    ckFornecedor->setEnabled(true);
    HabilitaCaixa(ckFornecedor);
}

// ---------------------------------------------------------------------------------------
// Look-ups

void TfrmFmcPre::SelecionaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    // The look-up may open a window, which takes the focus and makes the field being left raise
    // FocusOut. While this flag is up eventFilter ignores that, so a second look-up does not start
    // inside the first. The product and grid item look-ups use it the same way.
    m_buscando = true;
    const bool achou = CriaFrmAchaPar()->LocalizaFornecedor(fil, cod);
    m_buscando = false;
    DBPARUF->clear();
    // Nothing found: the remembered supplier, the name and the states are cleared, while the typed
    // code stays in its field for correction. With the memory empty, leaving the field tries
    // again.
    if (!achou) {
        m_fornecedorBuscado.clear();
        m_dm->AbreParceiro(QString(), QString());
        edNomFor->clear();
        return;
    }
    DefineFilialCombo(cbFilFor, fil);
    edCodFor->setText(cod);
    m_fornecedorBuscado = fil + cod;
    m_dm->AbreParceiro(fil, cod);
    edNomFor->setText(m_dm->Parceiro->IsEmpty() ? QString() : m_dm->Parceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
    for (const QString& uf : m_dm->EstadosFornecedor(fil, cod))
        DBPARUF->addItem(uf, uf);
    // The list has the states of the supplier's addresses, and the one ObtemUFFornecedor gives is
    // selected. If it is not among them, the field is left blank and the filter receives no state.
    const int i = DBPARUF->findText(ObtemUFFornecedor(fil, cod));
    DBPARUF->setCurrentIndex(i);
    if (i < 0)
        DBPARUF->setEditText(QString());
}

QString TfrmFmcPre::ObtemUFFornecedor(const QString& filial, const QString& codigo)
{
    return m_dm->ObtemUFFornecedor(filial, codigo);
}

void TfrmFmcPre::edCodForExit()
{
    if (m_buscando || edCodFor->text().trimmed().isEmpty())
        return;
    // The code takes its padded form before the comparison below: 45 becomes four blanks and 45.
    // m_fornecedorBuscado holds branch and code joined, so a supplier already looked up is not
    // sought again when the field is merely passed through or when ConcluiEdicoes calls this
    // before a search.
    edCodFor->setText(PreencheEsquerda(edCodFor->text(), QLatin1Char(' '), 6));
    const QString filial = FilialCombo(cbFilFor);
    if (filial.isEmpty() || filial + edCodFor->text() == m_fornecedorBuscado)
        return;
    SelecionaFornecedor(filial, edCodFor->text());
}

// Left empty while the supplier is filled, the state becomes the main address's.
void TfrmFmcPre::UFSaida()
{
    const QString filial = FilialCombo(cbFilFor), codigo = edCodFor->text();
    if (!DBPARUF->currentText().trimmed().isEmpty() || filial.isEmpty() || codigo.trimmed().isEmpty())
        return;
    DBPARUF->setEditText(ObtemUFFornecedor(filial, PreencheEsquerda(codigo, QLatin1Char(' '), 6)));
}

void TfrmFmcPre::SelecionaProduto(const QString& filial, const QString& codigo)
{
    // Both are in and out values: they go in as typed, or empty from the "..." button, and come
    // back with the product chosen. Unlike the supplier's, a look-up without result changes
    // nothing on the screen.
    QString fil = filial, cod = codigo;
    m_buscando = true;
    const bool achou = CriaFrmAchaPro()->LocalizaProduto(fil, cod, false, false);
    m_buscando = false;
    if (!achou)
        return;
    cod = PreencheEsquerda(cod, QLatin1Char(' '), 5);
    DefineFilialCombo(EdtFilialPro, fil);
    comboDlgcodigo->setText(cod);
    // The query belongs to another data module and is borrowed for the two descriptions: closed
    // before its text is changed and closed again once they are read.
    TZQuery* q = CriaDmAcaoProd()->qrDin_Produto;
    q->Close();
    {
        // The builder is destroyed at the end of this inner block, before the query opens. The
        // branch and the code go in as parameters, not as part of the SQL text.
        TSqlAdd sql(q);
        sql.AdicionaLinha(QStringLiteral("SELECT * FROM ZV_PRO"));
        sql.AdicionaLinhaValor(QStringLiteral("WHERE FILMAT = :FILMAT"), QStringLiteral("FILMAT"), fil);
        sql.AdicionaLinhaValor(QStringLiteral("AND CODMAT = :CODMAT"), QStringLiteral("CODMAT"), cod);
    }
    q->Open();
    edDesMatPro->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("DESMAT")).AsString());
    edEspMatPro->setText(q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("ESPMAT")).AsString());
    q->Close();
    // This is what makes the product count in the search, as MontaFiltro reads the key and not the
    // edits.
    ProdutoFormacaoPreco.filmat = fil;
    ProdutoFormacaoPreco.codmat = cod;
}

void TfrmFmcPre::comboDlgcodigoExit()
{
    if (m_buscando)
        return;
    const QString filial = EdtFilialPro->currentText().left(3).trimmed();
    // A code is padded on the left to five positions and written back, so 42 becomes three blanks
    // and 42, and a field with blanks alone is emptied. The look-up runs just when branch and code
    // are both there.
    const QString codigo = comboDlgcodigo->text().trimmed().isEmpty() ? QString()
                                                                       : PreencheEsquerda(comboDlgcodigo->text(), QLatin1Char(' '), 5);
    comboDlgcodigo->setText(codigo);
    if (!filial.isEmpty() && !codigo.isEmpty())
        SelecionaProduto(filial, codigo);
}

void TfrmFmcPre::SelecionaItemGrade(const QString& referencia)
{
    QString ref = referencia;
    m_buscando = true;
    const bool achou = CriaFrmAchaGra()->LocalizaGrade(ref);
    m_buscando = false;
    if (!achou)
        return;
    TDmhispro* h = CriaDmhispro();
    if (h->AbreProduto(ref)) {
        const auto campo = [h](const char* nome) { return h->Produto->FieldByName(QString::fromLatin1(nome)).AsString(); };
        // A grid item needs colour and size besides branch and code, so the four parts are
        // replaced together.
        ProdutoFormacaoPreco = {campo("FILMAT"), campo("CODMAT"), campo("CODCOR"), campo("CODTAM")};
        edDesMatGra->setText(campo("DESMAT"));
        edEspMatGra->setText(campo("ESPMAT"));
        edIteDiv->setText(campo("ITEDIV"));
        edIteSub->setText(campo("ITESUB"));
        // The field ends up showing the reference as registered, not as typed. It is read before
        // the Close below, since campo reads from the open query.
        ref = campo("REFPRO");
    }
    h->Produto->Close();
    edReferencia->setText(ref);
}

void TfrmFmcPre::edReferenciaExit()
{
    if (!m_buscando && !edReferencia->text().trimmed().isEmpty())
        SelecionaItemGrade(edReferencia->text().trimmed());
}

void TfrmFmcPre::AlinhaSubserie()
{
    // A blank field is left blank: padding it would give three blanks and hide from the user that
    // nothing was typed. A filled one is aligned right, so 1 becomes two blanks and 1.
    if (!edSubserie->text().trimmed().isEmpty())
        edSubserie->setText(PreencheEsquerda(edSubserie->text(), QLatin1Char(' '), 3));
}

void TfrmFmcPre::AlinhaNumero()
{
    if (!edNumero->text().trimmed().isEmpty())
        edNumero->setText(PreencheEsquerda(edNumero->text(), QLatin1Char(' '), 9));
}

bool TfrmFmcPre::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && (qobject_cast<QComboBox*>(objeto) || qobject_cast<QAbstractSpinBox*>(objeto))) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Returning true ends the key here, before the list or date can open its drop-down with
        // it. With a modifier the key goes on, so Alt+F4 keeps its usual meaning.
        if (k->key() == Qt::Key_F4 && k->modifiers() == Qt::NoModifier) {
            btPesquisarClick();
            return true;
        }
    }
    if (evento->type() == QEvent::FocusOut && !m_buscando) {
        // An exception must not leave an event handler in Qt, so a failing look-up is shown here.
        // The focus event itself still goes on to the field below.
        try {
            if (objeto == edCodFor)
                edCodForExit();
            else if (objeto == edSubserie)
                AlinhaSubserie();
            else if (objeto == edNumero)
                AlinhaNumero();
            else if (objeto == comboDlgcodigo)
                comboDlgcodigoExit();
            else if (objeto == edReferencia)
                edReferenciaExit();
            else if (objeto == DBPARUF)
                UFSaida();
        } catch (const std::exception& e) {
            MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------------------------------
// Search

void TfrmFmcPre::btPesquisarClick()
{
    // F4 gets here without passing by the button. While prices are being formed the conditions are
    // locked, and this test keeps a new search from replacing rows still being worked on.
    if (!btPesquisar->isEnabled() || !pnPesquisa->isEnabled())
        return;
    try {
        // The steps depend on their order. VerificaCondicoes looks without altering what was
        // typed; ConcluiEdicoes pads the codes and settles the bounds; after that
        // VerificaPreenchimento and MontaFiltro read finished values. Each step that returns false
        // has already told the user why or was declined by them.
        if (!VerificaCondicoes())
            return;
        // Off until rows are ready; EstadoFormacao turns it on again.
        btProgramar->setEnabled(false);
        ConcluiEdicoes();
        if (!ConfirmaPesquisa() || !VerificaPreenchimento())
            return;
        TFiltroFmcPre filtro;
        if (!MontaFiltro(filtro) || !AbreLinhas(filtro))
            return;
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return;
    }
    PreparaLinhas();
}

// The checks that stop the search before anything runs, in their order.
bool TfrmFmcPre::VerificaCondicoes()
{
    if (ckAtualizacao->isChecked()) {
        const QDate inicio = DataDe(deAtuIni), fim = DataDe(deAtuFim);
        // Compared just when both ends are filled, and equal dates pass as a period of one day.
        // With one end blank there is nothing to report here, and MontaFiltro then leaves the
        // period out.
        if (inicio.isValid() && fim.isValid() && inicio > fim) {
            MostraMensagem(S("No filtro \"Data de atualização do custo\" o período informado é inválido!"), Aviso, 1);
            return false;
        }
    }
    // The database switch concerns just the simulated price, so the other searches run whatever
    // its state.
    if (rbCadastro->isChecked() && cdPorSimulacao->isChecked()) {
        m_dm->AbreConfiguracao();
        if (!m_dm->PrecoSimuladoAtivo()) {
            MostraMensagem(MensagemPrecoSimuladoInativo(), Aviso, 1);
            return false;
        }
    }
    if (ckDepartamento->isChecked() && cbDepartamento->currentIndex() < 0) {
        MostraMensagem(S("Preencha o campo departamento do produto!"), Aviso, 1);
        return false;
    }
    for (int n = 0; n < 4; ++n)
        if (ckClasse[n]->isChecked() && cbClasse[n]->currentIndex() < 0) {
            MostraMensagem(S("Preencha o campo ") + ckClasse[n]->text() + S(" do produto!"), Aviso, 1);
            return false;
        }
    return true;
}

// What the user left half-typed is finished as leaving the field does; the variation's
// bounds become numbers (an empty one 0) without sign.
void TfrmFmcPre::ConcluiEdicoes()
{
    // F4 starts the search with the focus still in a field, so its FocusOut has not come yet and
    // its rule is run by hand.
    edCodForExit();
    AlinhaSubserie();
    AlinhaNumero();
    // The link between an edit and its MemVar field is a child object of the edit. Grava sends the
    // typed text to the field, the loop below cleans the value there, and Mostra brings it back to
    // the screen: -5 becomes 5 and an empty bound becomes 0.
    TZVinculoCampo* vinculos[] = {dbPercIni->findChild<TZVinculoCampo*>(), dbPercFim->findChild<TZVinculoCampo*>()};
    for (TZVinculoCampo* v : vinculos)
        if (v)
            v->Grava();
    TVirtualTable* m = m_dm->MemVar;
    // A field can be written just with its row in edit, and Grava may not have put it there.
    if (m->State() != TZDataSetState::dsEdit)
        m->Edit();
    for (const char* nome : {"PERCINI", "PERCFIM"}) {
        TZField& f = m->FieldByName(QString::fromLatin1(nome));
        f.SetAsFloat(f.IsNull() ? 0.0 : std::abs(f.AsFloat()));
    }
    for (TZVinculoCampo* v : vinculos)
        if (v)
            v->Mostra();
}

// Without a supplier, a search that may take long is confirmed (not for one document of
// one product, nor for the external entry).
bool TfrmFmcPre::ConfirmaPesquisa()
{
    if (ckFornecedor->isChecked())
        return true;
    const bool documento = Preenchido(edFilDoc->text()) && Preenchido(edSerie->text()) && Preenchido(edSubserie->text())
                           && Preenchido(edNumero->text()) && ckProduto->isChecked();
    if (documento || FormacaoPrecoExterna == 1)
        return true;
    return MostraMensagem(S("Esta pesquisa poderá fazer uma busca demorada.\r\nConfirma mesmo assim?"), S("Pesquisa pedido"), 3)
           == idYes;
}

bool TfrmFmcPre::VerificaPreenchimento()
{
    // The tests are chained, so one message is shown per attempt, for the first gap found. Boxes
    // not checked demand nothing.
    QString mensagem;
    if (ckFornecedor->isChecked() && (FilialCombo(cbFilFor).isEmpty() || !Preenchido(edCodFor->text())))
        mensagem = S("Preencha os dados do parceiro!");
    else if (ckProduto->isChecked() && (!Preenchido(EdtFilialPro->currentText()) || !Preenchido(comboDlgcodigo->text())))
        mensagem = S("Preencha os dados do produto!");
    else if (ckReferencia->isChecked() && !Preenchido(edReferencia->text()))
        mensagem = S("Preencha a referência do item de grade!");
    if (mensagem.isEmpty())
        return true;
    MostraMensagem(mensagem, Aviso, 1);
    return false;
}

// The filters that apply, as the controls hold them.
bool TfrmFmcPre::MontaFiltro(TFiltroFmcPre& f)
{
    // The filter arrives fresh, and what is not set here keeps its initial value. Each block thus
    // writes its fields just when its box is checked, and a condition not chosen does not reach
    // the search.
    f.origem = rbCadastro->isChecked() ? TdmFmcPre::oCadastro : TdmFmcPre::oCompra;
    f.origemFormacao = OrigemPreco();
    f.ultima = rbUltima->isChecked();
    if (ckFornecedor->isChecked()) {
        f.filFor = FilialCombo(cbFilFor);
        f.codFor = edCodFor->text();
        f.ufFor = DBPARUF->currentText().trimmed();
    }
    TVirtualTable* m = m_dm->MemVar;
    f.percIni = m->FieldByName(QStringLiteral("PERCINI")).AsFloat();
    f.percFim = m->FieldByName(QStringLiteral("PERCFIM")).AsFloat();
    // Both bounds at 0, which is what ConcluiEdicoes makes of empty ones, means no filter by
    // variation; one of them above 0 is enough to turn it on.
    f.variacao = f.percIni != 0 || f.percFim != 0;
    if (ckDocumento->isChecked()) {
        f.docFilial = edFilDoc->text().trimmed();
        // The series is padded on the right to two positions, so 1 becomes 1 and a blank. The
        // sub-series and the number are aligned the other way and were already padded by
        // ConcluiEdicoes.
        f.docSerie = Preenchido(edSerie->text()) ? PreencheDireita(edSerie->text(), QLatin1Char(' '), 2) : QString();
        f.docSubserie = Preenchido(edSubserie->text()) ? edSubserie->text() : QString();
        f.docNumero = Preenchido(edNumero->text()) ? edNumero->text() : QString();
        // A series and number without a sub-series point to a document that has none, and the
        // search is told so. With the number alone the flag stays false, since too little was
        // given to say that.
        f.subserieNula = f.docSubserie.isEmpty() && !f.docSerie.isEmpty() && !f.docNumero.isEmpty();
    }
    const TChaveProdutoFmcPre& p = ProdutoFormacaoPreco;
    // The grid item is used just with its four parts present, the plain product with branch and
    // code. The look-ups left the key in its padded form, ready to be compared.
    if (ckReferencia->isChecked() && Preenchido(p.filmat) && Preenchido(p.codmat) && Preenchido(p.codcor) && Preenchido(p.codtam))
        f.filmat = p.filmat, f.codmat = p.codmat, f.codcor = p.codcor, f.codtam = p.codtam;
    else if (ckProduto->isChecked() && Preenchido(p.filmat) && Preenchido(p.codmat))
        f.filmat = p.filmat, f.codmat = p.codmat;
    if (ckDepartamento->isChecked())
        f.departamento = CodigoCombo(cbDepartamento);
    for (int n = 0; n < 4; ++n)
        if (ckClasse[n]->isChecked())
            f.classes[n] = CodigoCombo(cbClasse[n]);
    // The period needs both ends; with one of them blank it is not applied.
    if (ckAtualizacao->isChecked() && DataDe(deAtuIni).isValid() && DataDe(deAtuFim).isValid()) {
        f.atualizacaoInicio = DataDe(deAtuIni);
        f.atualizacaoFim = DataDe(deAtuFim);
    }
    // A blank date goes in as an invalid QDate, which is how the filter says that none was given.
    if (ckFormacao->isChecked())
        f.formacaoAnterior = DataDe(deFormacao);
    if (FormacaoPrecoExterna == 1 && Preenchido(FormacaoPrecoReferencias))
        f.referencias = FormacaoPrecoReferencias;
    // The date conditions refer to purchase columns, so the catalogue does not ask for them. A
    // complaint from MontaCondicoes is something for the user to correct: it is shown as a warning
    // and stops the search.
    if (f.origem == TdmFmcPre::oCompra) {
        try {
            fdDatas->MontaCondicoes(f.condicoesDatas);
        } catch (const Exception& e) {
            MostraMensagem(e.Message(), Aviso, 1);
            return false;
        }
    }
    // One letter is expected here; the list is filled in MontaDadosSobre with a letter for each
    // entry and cannot be typed into, so there is one to read.
    f.modoTabela = cbModoTabela->currentData().toString().at(0).toLatin1();
    if ((f.modoTabela == 'S' || f.modoTabela == 'E') && cbTabela->currentIndex() >= 0) {
        // The two texts stored by PreencheTabelas: position 0 is the branch and position 1 the
        // table code, turned into a number.
        const QStringList chave = cbTabela->currentData().toStringList();
        f.tabelaFilial = chave.value(0);
        f.tabelaCodigo = chave.value(1).toLongLong();
    }
    f.ordem = DBComboOrd->currentIndex();
    return true;
}

// The average cost, then the rows; none found closes them with the origin's message.
bool TfrmFmcPre::AbreLinhas(const TFiltroFmcPre& filtro)
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_dm->Pesquisa(filtro);
    } catch (const std::exception& e) {
        // The cursor is restored before the message, or the user would answer it under the wait
        // cursor. Closing the rows keeps Formando false, so the window goes on searching with its
        // conditions untouched.
        QApplication::restoreOverrideCursor();
        q->Close();
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(filtro.origem == TdmFmcPre::oCadastro ? S("Nenhum produto satisfaz a condição!")
                                                             : S("Nenhuma compra satisfaz a condição!"),
                       Aviso, 1);
        return false;
    }
    grdItens->SetColunasFixas(1);
    return true;
}

// Every row prepared from its origin, the display set, the window forming.
void TfrmFmcPre::PreparaLinhas()
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // The formats belong to the fields of the query just opened, so they are set after each search
    // and before the rows are first displayed.
    ConfiguraCampos();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        TEdicaoFPV::RecalculaTodas(*q, *this, OrigemPreco());
    } catch (const std::exception& e) {
        // Override cursors form a stack. The wait cursor is lifted for the message and put back,
        // so that the single restore after the block matches on both paths. The error does not end
        // the search: the window still goes on to forming with the rows as they stand.
        QApplication::restoreOverrideCursor();
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QApplication::restoreOverrideCursor();
    // A row left in edit by a failure keeps what was written before it.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    q->First();
    EstadoFormacao();
    AtualizaDetalhes();
    grdItens->setFocus();
}

// Numbers with 4 decimals, rates with 2; the codes as they are.
void TfrmFmcPre::ConfiguraCampos()
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& f = q->Fields(i);
        // The lists above are in upper case, so the name is brought to it before comparing.
        const QString nome = f.FieldName().toUpper();
        if (f.DataType() != QMetaType::Double || Codigos.contains(nome))
            continue;
        // A value of 12.5 shows two decimals in PERCOM and four in EDPRECAL. Only the display
        // changes; the field keeps its full value.
        f.DisplayFormat = DuasCasas.contains(nome) ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0.0000");
    }
}

// Searching: the conditions open, the rows' side closed.
void TfrmFmcPre::EstadoPesquisa()
{
    pnDireita->setEnabled(false);
    // Each button is disabled itself, besides the panel. A child disabled by its own call stays so
    // when the panel is enabled, so EstadoFormacao has to turn each one on. The buttons' state is
    // also what the F8, F12 and Esc paths ask before acting.
    for (QWidget* w : std::initializer_list<QWidget*>{btZoom, btDesfaz, btInverte, btMarca, btDesmarca, btSugestoes,
                                                      btMarkupCadastrado, btImprimir, btCancelar, btProgramar})
        w->setEnabled(false);
}

// Forming: the conditions locked, the grid, details and actions usable.
void TfrmFmcPre::EstadoFormacao()
{
    // 0 locks the panel and the 1 in ReiniciaTela opens it. Because the locking keeps its state by
    // name, the two calls must be for the same panel.
    HabilitaPainel(pnPesquisa, 0);
    pnDireita->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{btZoom, btDesfaz, btInverte, btMarca, btDesmarca, btSugestoes,
                                                      btMarkupCadastrado, btImprimir, btCancelar, btProgramar})
        w->setEnabled(true);
    MostraDetalhado(true);
}

// ---------------------------------------------------------------------------------------
// Rows

// A value typed into a cell of the current row: its column's rule (TEdicaoFPV).
void TfrmFmcPre::CelulaDigitada(int campo)
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // The column's rule writes other fields of the row, and those changes must not come back in
    // here as if typed. The same flag holds back the refresh of the details until the rule is
    // finished.
    if (m_tratandoCelula || campo < 0 || campo >= q->FieldCount())
        return;
    const QString nome = q->Fields(campo).FieldName().toUpper();
    if (!Editaveis.contains(nome))
        return;
    m_tratandoCelula = true;
    try {
        TEdicaoFPV::CampoAlterado(*q, *this, OrigemPreco(), nome);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
    m_tratandoCelula = false;
    // Now the row is complete, so the details are filled once. The whole view is repainted because
    // the rule may have changed cells other than the one typed.
    AtualizaDetalhes();
    grdItens->viewport()->update();
}

// An action of the toolbars over the rows; its errors are shown.
void TfrmFmcPre::Acao(const std::function<void()>& passo)
{
    if (!Formando())
        return;
    try {
        // A row still in edit is settled before the action goes over the rows.
        m_dm->qrDin_ItensCompra->CheckBrowseMode();
        passo();
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
    AtualizaDetalhes();
    grdItens->viewport()->update();
    // The fixed column is drawn by a view of its own, which the repaint above does not reach;
    // without this the acceptance marks would look unchanged after being marked or cleared.
    if (grdItens->VisaoFixa())
        grdItens->VisaoFixa()->viewport()->update();
}

// acao: 0 invert, 1 mark, -1 unmark; coluna: TEdicaoFPV::TColuna.
void TfrmFmcPre::MarcaColuna(int acao, int coluna)
{
    const auto c = static_cast<TEdicaoFPV::TColuna>(coluna);
    Acao([this, acao, c] {
        TZQuery& q = *m_dm->qrDin_ItensCompra;
        if (acao > 0)
            TEdicaoFPV::Marca(q, c);
        else if (acao < 0)
            TEdicaoFPV::Desmarca(q, c);
        else
            TEdicaoFPV::Inverte(q, c);
    });
}

void TfrmFmcPre::ZoomClick()
{
    if (btZoom->isEnabled())
        MostraDetalhado(!m_detalhado);
}

// Detailed: the product columns in the grid; compact: in the zoom panel.
void TfrmFmcPre::MostraDetalhado(bool detalhado)
{
    m_detalhado = detalhado;
    btZoom->setToolTip(detalhado ? S("Desativa exibição detalhada") : S("Ativa exibição detalhada"));
    lvZoom->setVisible(!detalhado);
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // FindField gives null for a field the rows do not have, which is skipped, so the display can
    // also be switched with no rows open. The grid takes the new Visible values at AtualizaColunas
    // below.
    for (const QString& c : ColunasProduto)
        if (TZField* f = q->FindField(c))
            f->Visible = detalhado;
    grdItens->AtualizaColunas();
    AtualizaDetalhes();
}

void TfrmFmcPre::AtualizaDetalhes()
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    const bool linha = q->Active() && !q->IsEmpty();
    // Everything on the detail pages goes through this: without a row, or without the field, the
    // text is empty. Labels go blank and the flags compared with T go off, so an empty or closed
    // query needs no case of its own. DisplayText brings the decimals set in ConfiguraCampos.
    const auto texto = [q, linha](const QString& campo) {
        TZField* f = linha ? q->FindField(campo) : nullptr;
        return f ? f->DisplayText() : QString();
    };
    for (const auto& [campo, rotulo] : m_valores)
        rotulo->setText(texto(campo));
    lbSubFed->setVisible(texto(QStringLiteral("SUBFED")) == QLatin1String("T"));
    ckIsentoMPBem->setChecked(texto(QStringLiteral("ISEMPB")) == QLatin1String("T"));
    lbTextoMPBem->setText(texto(QStringLiteral("TEXTO_MPDOBEM")));
    reObs->CarregaTexto(linha ? q->FieldByName(QStringLiteral("OBSERV")).AsString() : QString());
    if (QTreeWidgetItem* item = lvZoom->topLevelItem(0))
        for (int i = 0; i < ColunasProduto.size(); ++i)
            item->setText(i, texto(ColunasProduto[i]));
    AtualizaSinais();
}

// The purchase ICMS and the freight ICMS are credited ("(-)" in red) only without tax
// substitution; a discount or increase reads "(+)" in blue, "(-)" in red when negative.
void TfrmFmcPre::AtualizaSinais()
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    const bool linha = q->Active() && !q->IsEmpty();
    const auto mostra = [](QLabel* r, const QString& texto, const QColor& cor) {
        r->setText(texto);
        QPalette p = r->palette();
        p.setColor(QPalette::WindowText, cor);
        r->setPalette(p);
    };
    const QColor vermelho(Qt::red), azul(Qt::blue);
    // Rounded to four decimals before being compared, so a remainder of calculation does not
    // decide the sign: a SUBITE of 0.00003 counts as zero and the credit is shown. It reads the
    // row directly, hence the test of linha before each use.
    const auto valor = [q](const char* campo) { return ArredondaValor(q->FieldByName(QString::fromLatin1(campo)).AsFloat(), 4); };
    const bool credito = linha && valor("SUBITE") == 0;
    for (QLabel* r : {lbSinalIcm, lbSinalIcmFre})
        mostra(r, credito ? QStringLiteral("(-)") : QString(), vermelho);
    // The sign is taken from the _ORI fields, not from DESITE and VLRDESESP, which are the ones
    // displayed beside it.
    const std::pair<QLabel*, const char*> descontos[] = {{lbSinalDes, "DESITE_ORI"}, {lbSinalDesEsp, "VLRDESESP_ORI"}};
    for (const auto& [r, campo] : descontos) {
        if (!linha)
            mostra(r, QString(), azul);
        else if (valor(campo) >= 0)
            mostra(r, QStringLiteral("(+)"), azul);
        else
            mostra(r, QStringLiteral("(-)"), vermelho);
    }
}

void TfrmFmcPre::PintaCelula(const QString& campo, TZAparenciaCelula& a) const
{
    // Cells that cannot be typed into take the button face colour, the same sign for read-only
    // that the description fields use.
    if (!Editaveis.contains(campo.toUpper()))
        a.fundo = palette().color(QPalette::Button);
}

// ---------------------------------------------------------------------------------------
// Cancelling, programming, printing

void TfrmFmcPre::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    if (MostraMensagem(S("Deseja cancelar a operação?"), windowTitle(), 3) != idYes)
        return;
    ReiniciaTela();
}

// Back to searching: the rows dropped, the conditions open again with their rules, the
// external entry over.
void TfrmFmcPre::ReiniciaTela()
{
    btZoom->setEnabled(false);
    // Done while the rows are still open, so that the product columns become visible again in
    // their fields and the zoom panel is hidden for the next search.
    MostraDetalhado(true);
    // The panel is opened before OrigemDadosClick runs below. HabilitaCaixa asks whether each box
    // is enabled, and inside a locked panel the answer would be no and the condition fields would
    // stay closed.
    HabilitaPainel(pnPesquisa, 1);
    pnPesquisa->setEnabled(true);
    EstadoPesquisa();
    if (spPesquisa->Recolhido())
        spPesquisa->Restaura();
    pcFiltros->setCurrentWidget(tsDadosSobre);
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // A row left in edit is undone, not stored, before the rows are closed.
    if (q->State() != TZDataSetState::dsBrowse && q->Active())
        q->Cancel();
    q->Close();
    // Applies the current origin's rules again and keeps the sub-options the user had chosen, as
    // the sender is not one of the origin buttons.
    OrigemDadosClick(this);
    FormacaoPrecoExterna = 0;
    FormacaoPrecoReferencias.clear();
    AtualizaDetalhes();
    // The box is on the page brought to the front above, so it can receive the focus.
    ckFornecedor->setFocus();
}

bool TfrmFmcPre::Programa(bool gravaMarkup, bool gravaLucro)
{
    if (!btProgramar->isEnabled())
        return false;
    bool gravou = false;
    try {
        // The row being edited is settled first, so that its values take part in the programming.
        m_dm->qrDin_ItensCompra->CheckBrowseMode();
        gravou = TEdicaoFPV::ProgramaPrecos(*m_dm, *this, gravaMarkup, gravaLucro);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
    // Once the prices are stored the window goes back to searching. If nothing was stored, or an
    // error was shown, the rows stay open with the analyst's work so that it can be corrected and
    // tried again.
    if (gravou)
        ReiniciaTela();
    else
        AtualizaDetalhes();
    return gravou;
}

void TfrmFmcPre::ImprimirClick()
{
    if (!btImprimir->isEnabled())
        return;
    try {
        TZQuery* q = m_dm->qrDin_ItensCompra;
        q->CheckBrowseMode();
        ImprimeFormacaoPreco(*q, this);
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), QStringLiteral("Erro"), 0);
    }
}

// ---------------------------------------------------------------------------------------
// Keys and closing

// A cell still being typed gives its value before F8 or F12 act on the rows, as leaving the
// cell does.
void TfrmFmcPre::EntregaCelulaAberta()
{
    const QModelIndex i = grdItens->currentIndex();
    if (i.isValid())
        if (QWidget* editor = grdItens->indexWidget(i)) {
            // The view answers commitData by writing the editor's value into the model, and
            // CelulaDigitada then applies the column's rule, so the action sees the recalculated
            // row. With no cell open, indexWidget gives null and nothing is done.
            emit grdItens->itemDelegate()->commitData(editor);
            // Closed here: the action may close the rows under it.
            emit grdItens->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
}

void TfrmFmcPre::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        btPesquisarClick();
        return;
    case Qt::Key_F8:
        EntregaCelulaAberta();
        ImprimirClick();
        return;
    case Qt::Key_F12:
        EntregaCelulaAberta();
        Programa(false, false);
        return;
    case Qt::Key_Escape:
        // Esc has two meanings: while forming it asks whether to cancel, and while searching it
        // closes the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter moves to the next field as Tab does, except in the grid, in a cell editor inside
        // it or in a text box, where the key keeps its own use. With no focused widget it moves
        // the focus as well.
        QWidget* foco = focusWidget();
        const bool proprio = foco && (foco == grdItens || grdItens->isAncestorOf(foco) || qobject_cast<QTextEdit*>(foco));
        if (!proprio) {
            focusNextChild();
            return;
        }
        break;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(e);
}

// Accepted rows are offered for programming; the window closes whatever the answer.
void TfrmFmcPre::closeEvent(QCloseEvent* e)
{
    TZQuery* q = m_dm->qrDin_ItensCompra;
    // With no rows open there is nothing to offer. An error while programming is shown and the
    // window closes all the same.
    if (q->Active()) {
        try {
            q->CheckBrowseMode();
            // Programmed as "Programar" does: a simulation stored is over.
            if (TEdicaoFPV::HaLinhaAceita(*q)
                && MostraMensagem(S("Deseja salvar as alterações nos itens?"), windowTitle(), 3) == idYes
                && TEdicaoFPV::ProgramaPrecos(*m_dm, *this, false, false)) {
                FormacaoPrecoExterna = 0;
                FormacaoPrecoReferencias.clear();
            }
        } catch (const std::exception& erro) {
            MostraMensagem(MensagemExcecao(erro), QStringLiteral("Erro"), 0);
        }
    }
    // What is still in edit at this point is given up before the rows are closed.
    if (q->Active() && q->State() != TZDataSetState::dsBrowse)
        q->Cancel();
    q->Close();
    m_dm->Parceiro->Close();
    m_dm->TabelasPrecos->Close();
    try {
        // Remembers the filter page for the next FormShow. A file that cannot be written is just
        // logged, since a lost preference is no reason to trouble the user on closing.
        TIniFile(ObtemArquivoIni()).WriteInteger(SecaoIni, ChaveAbas, pcFiltros->currentIndex());
    } catch (const std::exception& erro) {
        GravaLogErro(MensagemExcecao(erro), windowTitle(), objectName());
    }
    e->accept();
}

// ---------------------------------------------------------------------------------------
// The external entry

bool VerificaFormacaoPrecoSimulado(TdmFmcPre* dm)
{
    // Needs no window: it opens the configuration in the module given, or in the one CriaDmFmcPre
    // returns, and shows the same message the search would. False means that the user has already
    // been told.
    TdmFmcPre* d = dm ? dm : CriaDmFmcPre();
    d->AbreConfiguracao();
    if (d->PrecoSimuladoAtivo())
        return true;
    MostraMensagem(MensagemPrecoSimuladoInativo(), Aviso, 1);
    return false;
}

namespace {
// An open price formation closed, a new one made (in the work area when there is one).
TfrmFmcPre* NovaJanelaExterna(TdmFmcPre* dm)
{
    if (frmFmcPre) {
        // A window that deletes itself on closing is destroyed later, by the event loop. The
        // pending deletions are carried out at once, so the old window has released the rows and
        // its connections before the new one binds to what may be the same data module.
        FechaForm(frmFmcPre);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TfrmFmcPre* janela = TfrmFmcPre::Cria(nullptr, dm);
    if (!janela)
        return nullptr;
    QMdiArea* area = nullptr;
    // The first visible top-level window that has a work area receives the new one. While a modal
    // dialog is active no area is sought and the window stands on its own.
    if (!QApplication::activeModalWidget())
        for (QWidget* topo : QApplication::topLevelWidgets())
            if (!area && topo != janela && topo->isVisible())
                area = topo->findChild<QMdiArea*>();
    if (area) {
        QMdiSubWindow* sub = area->addSubWindow(janela);
        // The frame is discarded when closed, so it does not stay behind empty in the work area.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    return janela;
}

// "do Cadastro" with "Simulação" (the sub-options kept), the search, the window shown.
TfrmFmcPre* PesquisaExterna(TfrmFmcPre* janela)
{
    janela->pcFiltros->setCurrentWidget(janela->tsDadosSobre);
    // Checking the button by code raises no clicked signal, so the origin's rules are called by
    // hand, with a null sender to keep the sub-options. "Simulação" is then checked explicitly, as
    // those rules would have left it as it was.
    janela->rbCadastro->setChecked(true);
    janela->OrigemDadosClick(nullptr);
    janela->cdPorSimulacao->setChecked(true);
    FormacaoPrecoExterna = 1;
    return janela;
}

void MostraExterna(TfrmFmcPre* janela)
{
    // The search runs first, so the window appears with its rows ready. If it finds none, the
    // window is still shown, open for another search.
    janela->btPesquisarClick();
    // In a work area the window's parent is the frame around it: the frame is what must be shown
    // and made active.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) {
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        janela->show();
    }
}
} // namespace

TfrmFmcPre* AbreFormacaoPrecoExterna(const QString& filmat, const QString& codmat, TdmFmcPre* dm)
{
    TfrmFmcPre* janela = NovaJanelaExterna(dm);
    if (!janela)
        return nullptr;
    janela->pcFiltros->setCurrentWidget(janela->tsProduto);
    // Both boxes are set here because the exclusion between them answers the user's click and not
    // a change by code.
    janela->ckProduto->setChecked(true);
    janela->ckReferencia->setChecked(false);
    DefineFilialCombo(janela->EdtFilialPro, filmat);
    janela->comboDlgcodigo->setText(codmat);
    // No focus leaves the field when it is filled by code, so its rule is called directly. It pads
    // the code and looks the product up, which fills ProdutoFormacaoPreco; without it the filter
    // would not have this product's key.
    janela->comboDlgcodigoExit();
    PesquisaExterna(janela);
    // The external flag is on by now, and a list left by an earlier entry would be added to the
    // filter, so it is emptied before the search.
    FormacaoPrecoReferencias.clear();
    MostraExterna(janela);
    return janela;
}

TfrmFmcPre* AbreFormacaoPrecoReferencias(const QStringList& referencias, TdmFmcPre* dm)
{
    TfrmFmcPre* janela = NovaJanelaExterna(dm);
    if (!janela)
        return nullptr;
    PesquisaExterna(janela);
    // Set after the old window is gone, since its closing may clear this list, and before
    // MostraExterna, whose search reads it.
    FormacaoPrecoReferencias = MontaListaReferencias(referencias);
    MostraExterna(janela);
    return janela;
}
