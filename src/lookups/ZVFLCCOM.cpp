/*
 * Finds purchases in three ways: one purchase by filters, several by ticking rows, or the purchase
 * behind a cancelled note, where a new one can be asked for instead. The entry methods set mode
 * members and preset values, FormShow turns these into controls, and a search copies the controls
 * into a filter from which the data module builds the SQL. Rows pass CompraSelecionavel before
 * they can be ticked. m_notaCancelada switches the screen and also carries the outcome back, so
 * its changes around accept and FormClose must keep their order.
 */
#include "ZVFLCCOM.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUDialeto.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUServidor.h"
#include "ZVUSessao.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaCom* frmAchaCom = nullptr;

// One instance serves all callers of this function, so ticks, preset supplier and mode flags
// survive from one showing to the next. The entry methods therefore set the modes they depend on.
TfrmAchaCom* CriaFrmAchaCom()
{
    if (!frmAchaCom)
        frmAchaCom = new TfrmAchaCom(nullptr, CriaDmAchaCom());
    return frmAchaCom;
}

static TRegistraCriacaoInicial s_registro(310, "frmAchaCom", [](QObject*) -> QObject* { return CriaFrmAchaCom(); });

namespace {
const QString Erro = QStringLiteral("Erro");

// setText fires textChanged again, and that second pass ends at once because the text is already
// in capitals. The cursor is put back because setText moves it to the end, which would disturb
// typing in the middle of the field.
void Maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) {
        const QString u = t.toUpper();
        if (u == t)
            return;
        const int cursor = e->cursorPosition();
        e->setText(u);
        e->setCursorPosition(cursor);
    });
}

// A control behind a tick: enabled in the window colour, or disabled in the button-face colour.
void Pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    // The colour comes from the application's palette, since the control's own may still hold the
    // button-face colour of an earlier call.
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? QPalette::Base : QPalette::Button));
    w->setPalette(p);
}

// Answers an empty text when nothing is selected, so callers need no test for index -1.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }
// The reverse of Codigo: an empty code clears the selection, and so does a code that is not in the
// list, because findData then answers -1.
void EscolheCodigo(QComboBox* c, const QString& codigo) { c->setCurrentIndex(codigo.isEmpty() ? -1 : c->findData(codigo)); }

// Runs an action and swallows only EAbort, which ends an operation without a message. Other
// exceptions pass through. It wraps the supplier lookups that are started from signals.
template <typename F>
void SemAbortar(F&& f)
{
    try {
        f();
    } catch (const EAbort&) {
    }
}

enum : int { DominioFilial = 31, DominioCaracter = 155 };
// The names must match the freight columns listed in ConfiguraColunas; a column missing here would
// not be hatched when the purchase has no freight document.
const QStringList CamposFrete = {QStringLiteral("FRECODSER"), QStringLiteral("FRESUBSER"), QStringLiteral("FRENUMNOT"),
                                 QStringLiteral("TRANOMCLI"), QStringLiteral("TRAULTNOM")};
} // namespace

TfrmAchaCom::TfrmAchaCom(QWidget* pai, TdmAchaCom* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaCom())
{
    setObjectName(QStringLiteral("frmAchaCom"));
    setWindowTitle(QStringLiteral("Pesquisa compra"));
    resize(980, 600);
    // Position 0 is read as the branch and position 1 as the sequence by ExisteChave and by the
    // entry methods, so the order must stay.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoNenhumaEscolha = QStringLiteral("Nenhuma compra foi selecionada");
    TextoVazio = QStringLiteral("Nenhuma compra satisfaz a condição");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->qrDin_Compra);
    LimpaChaveEscolhida();

    // A tick on a row that cannot be ticked is undone at once.
    dm->qrDin_Compra->AfterPost = [this](TZQuery& q) {
        // The Post further down calls this handler again; m_revertendo stops that second call.
        // Rows that may be ticked and single-choice searches leave here too.
        if (m_revertendo || !MultiplaSelecao() || LinhaSelecionavel())
            return;
        if (q.FieldByName(CampoMarcacao).AsString() != QLatin1String("T"))
            return;
        m_revertendo = true;
        try {
            q.Edit();
            q.FieldByName(CampoMarcacao).SetAsString(QStringLiteral("F"));
            q.Post();
        } catch (...) {
            // Without this reset, one failed Post would leave the flag set, and later ticks on
            // forbidden rows would no longer be undone.
            m_revertendo = false;
            throw;
        }
        m_revertendo = false;
    };
    // Rows that cannot be ticked in the button-face colour; freight cells of a purchase
    // without a freight document hatched.
    Grade()->OnCalcCellColors = [this](TZGrade& g, const QString& campo, TZAparenciaCelula& a) {
        TZQuery* q = dm->qrDin_Compra;
        // Tested before the row colours and left with a return, so a freight cell without a
        // document is hatched even on a row that cannot be ticked.
        if (CamposFrete.contains(campo, Qt::CaseInsensitive) && q->FieldByName(QStringLiteral("FRECODSER")).IsNull()) {
            // The hatching is drawn at the size of one cell, the column's width in pixels by the
            // row height, with a floor of 8 pixels so that a very narrow column still gets a
            // usable image.
            const QRect r(0, 0, qMax(8, g.PixelsDeCaracteres(g.LarguraColuna(campo))), g.verticalHeader()->defaultSectionSize());
            QPixmap hachura;
            hachura.loadFromData(CriaImagemHachurada(r, Qt::black, Qt::white), "JPG");
            a.pincel = QBrush(hachura);
            return;
        }
        if (!LinhaSelecionavel()) {
            a.fundo = QApplication::palette().color(QPalette::Button);
            a.texto = QApplication::palette().color(QPalette::WindowText);
        }
    };
}

TfrmAchaCom::~TfrmAchaCom()
{
    if (frmAchaCom == this)
        frmAchaCom = nullptr;
}

// Builds the controls once, from the constructor, before the query is tied to the grid. Besides
// layout it sets up the links the rest relies on: ticks that enable their fields, padding on
// leaving a field, and the grid's move into a panel with the tick buttons.
void TfrmAchaCom::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pnFiltrosCompra = new QWidget(pnFiltros);
    pnFiltrosCompra->setObjectName(QStringLiteral("pnFiltrosCompra"));
    lp->addWidget(pnFiltrosCompra);
    // Child of the outer panel and not of pnFiltrosCompra, so that it can be shown while the
    // filters are hidden.
    lbNotaCancelada = new QLabel(QStringLiteral("Tratamento de notas canceladas, selecione a operação desejada !"), pnFiltros);
    lbNotaCancelada->setObjectName(QStringLiteral("lbNotaCancelada"));
    lbNotaCancelada->setWordWrap(true);
    lbNotaCancelada->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    lbNotaCancelada->hide();
    lp->addWidget(lbNotaCancelada);
    lp->addStretch();
    auto* lf = new QVBoxLayout(pnFiltrosCompra);
    lf->setContentsMargins(0, 0, 0, 0);

    auto caixa = [](QWidget* pai, const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto combo = [](QWidget* pai, const char* nome) {
        auto* c = new QComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    auto edit = [](QWidget* pai, const char* nome, int maximo) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(maximo);
        return e;
    };

    auto* gOrdem = new QGroupBox(QStringLiteral("Ordenação"), pnFiltrosCompra);
    auto* lo = new QHBoxLayout(gOrdem);
    ck_ordenacao = caixa(gOrdem, "ck_ordenacao", QString());
    cb_ordenacao = combo(gOrdem, "cb_ordenacao");
    cb_ordenacao->addItems({QStringLiteral("Data da Compra"), QStringLiteral("Documento")});
    // Adding items to an empty combo selects the first one; -1 keeps the order unset until the
    // user chooses.
    cb_ordenacao->setCurrentIndex(-1);
    lo->addWidget(ck_ordenacao);
    lo->addWidget(cb_ordenacao, 1);
    lf->addWidget(gOrdem);

    auto* gFor = new QGroupBox(QStringLiteral("Fornecedor"), pnFiltrosCompra);
    auto* lfo = new QGridLayout(gFor);
    CheckBoxFor = caixa(gFor, "CheckBoxFor", QStringLiteral("Código"));
    edForFil = combo(gFor, "edForFil");
    ComboDlgFor = edit(gFor, "ComboDlgFor", 6);
    auto* btFor = new QToolButton(gFor);
    // The button is not kept in a member: LocalizaCompraFornecedor finds it by this name and
    // passes the result straight to Pinta, so a renamed button would reach it as a null pointer.
    btFor->setObjectName(QStringLiteral("btFor"));
    btFor->setText(QStringLiteral("..."));
    DBNOMFOR = new QLabel(gFor);
    DBNOMFOR->setObjectName(QStringLiteral("DBNOMFOR"));
    DBULTNOM = new QLabel(gFor);
    DBULTNOM->setObjectName(QStringLiteral("DBULTNOM"));
    lfo->addWidget(CheckBoxFor, 0, 0);
    lfo->addWidget(edForFil, 0, 1);
    lfo->addWidget(ComboDlgFor, 0, 2);
    lfo->addWidget(btFor, 0, 3);
    lfo->addWidget(new QLabel(QStringLiteral("Nome/Razão Social:"), gFor), 1, 0, 1, 4);
    lfo->addWidget(DBNOMFOR, 2, 0, 1, 4);
    lfo->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia:"), gFor), 3, 0, 1, 4);
    lfo->addWidget(DBULTNOM, 4, 0, 1, 4);
    lf->addWidget(gFor);

    auto* gDoc = new QGroupBox(QStringLiteral("Documento"), pnFiltrosCompra);
    auto* ld = new QGridLayout(gDoc);
    ckDocumento = caixa(gDoc, "ckDocumento", QString());
    edNroSerie = edit(gDoc, "edNroSerie", 2);
    Maiusculas(edNroSerie);
    edSubserie = edit(gDoc, "edSubserie", 3);
    // Blanks must be allowed along with digits, because leaving the field pads the text with them
    // on the left. The number field below follows the same rule with nine places.
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,3}")), edSubserie));
    edNroNota = edit(gDoc, "edNroNota", 9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,9}")), edNroNota));
    ld->addWidget(ckDocumento, 0, 0, 2, 1);
    ld->addWidget(new QLabel(QStringLiteral("Série"), gDoc), 0, 1);
    ld->addWidget(new QLabel(QStringLiteral("Subsérie"), gDoc), 0, 2);
    ld->addWidget(new QLabel(QStringLiteral("Nº Nota:"), gDoc), 0, 3);
    ld->addWidget(edNroSerie, 1, 1);
    ld->addWidget(edSubserie, 1, 2);
    ld->addWidget(edNroNota, 1, 3);
    lf->addWidget(gDoc);

    auto* gCompra = new QGroupBox(QStringLiteral("Compra"), pnFiltrosCompra);
    auto* lc = new QGridLayout(gCompra);
    ckFilial = caixa(gCompra, "ckFilial", QStringLiteral("Filial"));
    ComboFilial = combo(gCompra, "ComboFilial");
    ckFinalidade = caixa(gCompra, "ckFinalidade", QStringLiteral("Finalidade"));
    edFINNFE = combo(gCompra, "edFINNFE");
    lc->addWidget(ckFilial, 0, 0);
    lc->addWidget(ComboFilial, 0, 1);
    lc->addWidget(ckFinalidade, 1, 0);
    lc->addWidget(edFINNFE, 1, 1);
    lf->addWidget(gCompra);

    auto* gSit = new QGroupBox(QStringLiteral("Situação:"), pnFiltrosCompra);
    auto* ls = new QVBoxLayout(gSit);
    CheckBoxEnt = caixa(gSit, "CheckBoxEnt", QStringLiteral("Quitada"));
    CheckBoxAbe = caixa(gSit, "CheckBoxAbe", QStringLiteral("Em aberto"));
    CheckBoxCan = caixa(gSit, "CheckBoxCan", QStringLiteral("Devolvida"));
    for (QCheckBox* c : {CheckBoxEnt, CheckBoxAbe, CheckBoxCan}) {
        c->setChecked(true);
        ls->addWidget(c);
    }
    lf->addWidget(gSit);

    auto* gPer = new QGroupBox(QStringLiteral("Período"), pnFiltrosCompra);
    auto* lpe = new QGridLayout(gPer);
    edInicial = CriaData(gPer, QStringLiteral("edInicial"));
    edFinal = CriaData(gPer, QStringLiteral("edFinal"));
    lpe->addWidget(new QLabel(QStringLiteral("Inicial"), gPer), 0, 0);
    lpe->addWidget(edInicial, 0, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Final"), gPer), 1, 0);
    lpe->addWidget(edFinal, 1, 1);
    lf->addWidget(gPer);
    lf->addStretch();

    // "&Novo" takes the place of "&Pesquisar" in cancelled-note mode.
    btNovo = new QToolButton(this);
    btNovo->setObjectName(QStringLiteral("btNovo"));
    btNovo->setText(QStringLiteral("&Novo"));
    btNovo->setToolTip(QStringLiteral("Gera uma nova compra. Via teclado use F10"));
    btNovo->setAutoRaise(true);
    btNovo->setEnabled(false);
    btNovo->hide();
    BarraBotoes->insertWidget(0, btNovo);
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });

    // Under the grid, in ticking mode: show every row, and the tick buttons.
    auto* direita = new QWidget;
    auto* lr = new QVBoxLayout(direita);
    lr->setContentsMargins(0, 0, 0, 0);
    // replaceWidget takes the old widget out of the splitter without deleting it. The grid then
    // gets its new place in the row below, beside the tick buttons.
    Splitter->replaceWidget(1, direita);
    auto* linhaGrade = new QHBoxLayout;
    linhaGrade->addWidget(Grade(), 1);
    auto* barra = new QVBoxLayout;
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        return b;
    };
    bt_InvSelecao = botao("bt_InvSelecao", QStringLiteral("±"), QStringLiteral("Inverte a seleção das compras na grade."));
    bt_MarcaTodos = botao("bt_MarcaTodos", QStringLiteral("+"), QStringLiteral("Marca todas as compras na grade."));
    bt_DesmarcaTodos = botao("bt_DesmarcaTodos", QStringLiteral("-"), QStringLiteral("Desmarca todas as compras selecionadas na grade."));
    for (QToolButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos}) {
        barra->addWidget(b);
        b->hide();
    }
    barra->addStretch();
    linhaGrade->addLayout(barra);
    lr->addLayout(linhaGrade, 1);
    pnSelecao = new QWidget(direita);
    pnSelecao->setObjectName(QStringLiteral("pnSelecao"));
    auto* lsel = new QHBoxLayout(pnSelecao);
    lsel->setContentsMargins(0, 0, 0, 0);
    chkMostraTodos = caixa(pnSelecao, "chkMostraTodos", QStringLiteral("&Visualizar todos os itens"));
    chkMostraTodos->setChecked(true);
    lsel->addWidget(chkMostraTodos);
    lsel->addStretch();
    pnSelecao->hide();
    lr->addWidget(pnSelecao);
    connect(bt_InvSelecao, &QToolButton::clicked, this, [this] { bt_InvSelecaoClick(); });
    connect(bt_MarcaTodos, &QToolButton::clicked, this, [this] { bt_MarcaTodosClick(); });
    connect(bt_DesmarcaTodos, &QToolButton::clicked, this, [this] { bt_DesmarcaTodosClick(); });
    connect(chkMostraTodos, &QCheckBox::toggled, this, [this] { AplicaFiltroRegistros(); });

    // Ticks and the controls they enable.
    auto liga = [this](QCheckBox* c, QList<QWidget*> controles) {
        auto aplica = [controles](bool m) {
            for (QWidget* w : controles)
                Pinta(w, m);
        };
        aplica(c->isChecked());
        connect(c, &QCheckBox::toggled, this, aplica);
    };
    liga(ck_ordenacao, {cb_ordenacao});
    // Dropping the order also clears its choice, so ticking again starts without a selected order.
    connect(ck_ordenacao, &QCheckBox::toggled, this, [this](bool m) {
        if (!m)
            cb_ordenacao->setCurrentIndex(-1);
    });
    liga(CheckBoxFor, {edForFil, ComboDlgFor, btFor});
    liga(ckDocumento, {edNroSerie, edSubserie, edNroNota});
    liga(ckFilial, {ComboFilial});
    liga(ckFinalidade, {edFINNFE});
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { SemAbortar([this] { ComboDlgForExit(); }); });
    connect(btFor, &QToolButton::clicked, this, [this] { SemAbortar([this] { ComboDlgForCustomDlg(); }); });
    // "7" becomes "  7", right-aligned in three places. A blank field is left alone, since padding
    // it would turn no value into three blanks.
    connect(edSubserie, &QLineEdit::editingFinished, this, [this] {
        if (!edSubserie->text().trimmed().isEmpty())
            edSubserie->setText(PreencheEsquerda(edSubserie->text(), QLatin1Char(' '), 3));
    });
    connect(edNroNota, &QLineEdit::editingFinished, this, [this] {
        if (!edNroNota->text().trimmed().isEmpty())
            edNroNota->setText(PreencheEsquerda(edNroNota->text(), QLatin1Char(' '), 9));
    });
}

// ------------------------------------------------------------------ entries

bool TfrmAchaCom::ExisteChave() { return dm->ExisteCompra(ChaveRequerida().value(0), ChaveRequerida().value(1)); }

// Shows the dialog and copies the chosen key. The arguments are left untouched when it was not
// accepted.
bool TfrmAchaCom::Executa(QString& filial, QString& sequencia)
{
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    filial = ChaveEscolhida().value(0);
    sequencia = ChaveEscolhida().value(1);
    return true;
}

// An existing key answers without a window and without touching the modes. Otherwise the modes are
// set explicitly, because an earlier call for a cancelled note or for a ticked list may have left
// others.
bool TfrmAchaCom::LocalizaCompra(QString& filial, QString& sequencia)
{
    if (dm->ExisteCompra(filial, sequencia))
        return true;
    m_notaCancelada = false;
    m_admiteComplementar = true;
    return Executa(filial, sequencia);
}

bool TfrmAchaCom::LocalizaCompraFilial(QString& filial, QString& sequencia) { return LocalizaCompra(filial, sequencia); }

bool TfrmAchaCom::LocalizaCompraFornecedor(QString& filial, QString& sequencia, const QString& filfor,
                                           const QString& codfor, const QString& finnfe)
{
    CheckBoxFor->setChecked(true);
    ckFinalidade->setChecked(true);
    // Kept in members because the combos are refilled in FormShow; a code selected now would be
    // lost, so FormShow selects it after filling them.
    m_filFor = filfor;
    m_codFor = codfor;
    m_finNFe = finnfe;
    for (QCheckBox* c : {CheckBoxFor, ckFinalidade})
        c->setEnabled(false);
    // Must follow setChecked above, whose toggled signal may just have enabled these fields.
    // Disabled together with their ticks, they lock the supplier and the purpose for this search.
    for (QWidget* w : QList<QWidget*>{edForFil, ComboDlgFor, findChild<QWidget*>(QStringLiteral("btFor")), edFINNFE})
        Pinta(w, false);
    bool r = false;
    try {
        r = LocalizaCompra(filial, sequencia);
    } catch (...) {
        // The form is kept for later calls, so the ticks are released on this path too before the
        // error goes on; otherwise the user could not change them in the next search.
        CheckBoxFor->setEnabled(true);
        ckFinalidade->setEnabled(true);
        throw;
    }
    CheckBoxFor->setEnabled(true);
    ckFinalidade->setEnabled(true);
    return r;
}

// Has three outcomes. Closing without a choice answers false and leaves the arguments alone;
// "Novo" answers true with an empty key; a chosen row answers true with its key and asks for that
// purchase's supplier and note data.
bool TfrmAchaCom::LocalizaCompraNota(QString& filial, QString& sequencia, QString& filfor, QString& codfor,
                                     QString& codser, QString& subser, QString& numnot, const QString&)
{
    m_notaCancelada = true;
    m_admiteComplementar = true;
    m_filFor = filfor;
    m_codFor = codfor;
    m_serie = codser;
    m_subserie = subser;
    m_numero = numnot;
    ReprocessaNota = false;
    if (ExibeDialogo() != QDialog::Accepted)
        return false;
    // btNovoClick clears the flag before it accepts, while OK leaves it set, so the flag tells the
    // two accepted results apart here.
    if (!m_notaCancelada) {
        // "Novo": a new purchase reprocesses the note.
        filial.clear();
        sequencia.clear();
        return true;
    }
    filial = ChaveEscolhida().value(0);
    sequencia = ChaveEscolhida().value(1);
    ObtemDadosCompra(filial, sequencia, filfor, codfor, codser, subser, numnot);
    // Cleared only after the test above has used it, so that the next showing does not start in
    // this mode by accident.
    m_notaCancelada = false;
    return true;
}

bool TfrmAchaCom::SelecionaCompras(QStringList& lista, bool admiteComplementar)
{
    m_admiteComplementar = admiteComplementar;
    m_notaCancelada = false;
    // Each ticked row is returned as branch and sequence joined without a separator, so whoever
    // reads the list has to split it by the width of the branch.
    return Seleciona(lista, [](TZQuery& q) {
        return q.FieldByName(QStringLiteral("CODFIL")).AsString() + q.FieldByName(QStringLiteral("SEQUEN")).AsString();
    });
}

bool TfrmAchaCom::ObtemDadosCompra(const QString& filial, const QString& sequencia, QString& filfor, QString& codfor,
                                   QString& codser, QString& subser, QString& numnot)
{
    // Filled through a local structure, so the caller's five variables keep their values when the
    // purchase is not found.
    TDadosCompra d;
    if (!dm->ObtemDadosCompra(filial, sequencia, d))
        return false;
    filfor = d.filfor;
    codfor = d.codfor;
    codser = d.codser;
    subser = d.subser;
    numnot = d.numnot;
    return true;
}

bool TfrmAchaCom::ObtemCompraPorChave(const QString& chave, QString& filial, QString& sequencia)
{
    return dm->ObtemCompraPorChave(chave, filial, sequencia);
}

bool TfrmAchaCom::ValidaSerie(const QString& serie, const QString& subserie, const QString& filialUsuario,
                              const QString& codigoUsuario, QChar origem)
{
    // The leading :: is essential: without it the name would resolve to this same method, which
    // would call itself without end.
    return ::ValidaSerie(serie, subserie, filialUsuario, codigoUsuario, origem);
}

// ------------------------------------------------------------------ show and close

void TfrmAchaCom::FormShow()
{
    TfrmAchaBase::FormShow();
    // FormClose stores the period in the same two variables, so the dates last used come back at
    // the next showing.
    DefineDataDe(edInicial, DataInicialPeriodo.date());
    DefineDataDe(edFinal, DataFinalPeriodo.date());
    // The lists have to be filled before a code is selected, because EscolheCodigo on a list
    // without that code leaves nothing selected.
    PreencheComboDominio(edForFil, DominioFilial);
    PreencheComboDominio(ComboFilial, DominioFilial);
    PreencheComboDominioFiltro(edFINNFE, DominioCaracter, QStringLiteral("CODARQ = 'COM' AND NOMCPO = 'FINNFE'"));
    // Starting values only: the purpose may be replaced further down by the one a caller preset.
    EscolheCodigo(ComboFilial, FilialAtual);
    EscolheCodigo(edFINNFE, QStringLiteral("1"));
    // For a cancelled note the filters are hidden but still filled in, because the search reads
    // its conditions from these controls. Blank presets are skipped and leave the control as it
    // is.
    if (m_notaCancelada) {
        CheckBoxFor->setChecked(true);
        ckDocumento->setChecked(true);
        if (!m_filFor.trimmed().isEmpty())
            EscolheCodigo(edForFil, m_filFor);
        if (!m_codFor.trimmed().isEmpty())
            ComboDlgFor->setText(m_codFor);
        if (!m_serie.trimmed().isEmpty())
            edNroSerie->setText(m_serie);
        if (!m_subserie.trimmed().isEmpty())
            edSubserie->setText(m_subserie);
        if (!m_numero.trimmed().isEmpty())
            edNroNota->setText(m_numero);
        for (QCheckBox* c : {CheckBoxEnt, CheckBoxAbe, CheckBoxCan})
            c->setChecked(true);
        pnFiltrosCompra->hide();
        lbNotaCancelada->show();
        btNovo->show();
        btPesquisar->hide();
    } else {
        pnFiltrosCompra->show();
        lbNotaCancelada->hide();
        btNovo->hide();
        btPesquisar->show();
        // The preset supplier returns only while its tick is set; the document fields are emptied
        // in any case, so a note from an earlier call does not narrow this search.
        if (CheckBoxFor->isChecked()) {
            if (!m_filFor.trimmed().isEmpty())
                EscolheCodigo(edForFil, m_filFor);
            if (!m_codFor.trimmed().isEmpty())
                ComboDlgFor->setText(m_codFor);
        }
        edNroSerie->clear();
        edSubserie->clear();
        edNroNota->clear();
        if (ckFinalidade->isChecked() && !m_finNFe.trimmed().isEmpty())
            EscolheCodigo(edFINNFE, m_finNFe);
        if (CheckBoxFor->isEnabled())
            CheckBoxFor->setFocus();
    }
    for (QToolButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
        b->setEnabled(false);
    MostraFornecedor();
    // In this mode the search button is hidden, so the search starts by itself, as the last step,
    // once the filters hold their values.
    if (m_notaCancelada)
        btPesquisarClick();
}

// Shows the supplier's two names under the code. They are cleared first, so an incomplete or
// unknown key leaves no names of the previous supplier. The code is padded for the query: "123" is
// looked up as "   123".
void TfrmAchaCom::MostraFornecedor()
{
    DBNOMFOR->clear();
    DBULTNOM->clear();
    if (Codigo(edForFil).trimmed().isEmpty() || ComboDlgFor->text().trimmed().isEmpty())
        return;
    dm->AbreFornecedor(Codigo(edForFil), PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6));
    if (dm->Fornecedor->IsEmpty())
        return;
    DBNOMFOR->setText(dm->Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString());
    DBULTNOM->setText(dm->Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString());
}

void TfrmAchaCom::FormClose()
{
    TfrmAchaBase::FormClose();
    dm->qrDin_Compra->Close();
    dm->Fornecedor->Close();
    // Saved however the dialog closes, including a cancelled one.
    DataInicialPeriodo = QDateTime(DataDe(edInicial), QTime(0, 0));
    DataFinalPeriodo = QDateTime(DataDe(edFinal), QTime(0, 0));
    btNovo->setEnabled(false);
    // After an accepted close the flag must survive, because LocalizaCompraNota still reads it to
    // tell "Novo" from a chosen row. Any other close ends the mode here.
    if (m_fechamento != QDialog::Accepted)
        m_notaCancelada = false;
}

void TfrmAchaCom::done(int r)
{
    // Noted before the base class closes the form, because FormClose depends on it.
    m_fechamento = r;
    TfrmAchaBase::done(r);
}

// ------------------------------------------------------------------ supplier

void TfrmAchaCom::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    // The lookup writes into the variables it is given, so it gets copies; the fields change only
    // when a supplier was found.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    EscolheCodigo(edForFil, fil);
    ComboDlgFor->setText(cod);
    MostraFornecedor();
}

void TfrmAchaCom::ComboDlgForExit()
{
    if (ComboDlgFor->text().trimmed().isEmpty())
        return;
    // Padded before the lookup, so the code is passed in its six-place form: "45" becomes four
    // blanks and "45".
    ComboDlgFor->setText(PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6));
    BuscaFornecedor(Codigo(edForFil), ComboDlgFor->text());
}

// Passes an empty key, so the code now in the field plays no part in this lookup.
void TfrmAchaCom::ComboDlgForCustomDlg() { BuscaFornecedor(QString(), QString()); }

// ------------------------------------------------------------------ search

TFiltroCompra TfrmAchaCom::Filtro() const
{
    // A condition travels as its tick plus its values, and the values are copied even when the
    // tick is off. Whoever builds the SQL must therefore go by the flags and not by whether a
    // value is present.
    TFiltroCompra f;
    f.multipla = MultiplaSelecao();
    f.fornecedor = CheckBoxFor->isChecked();
    f.filFornecedor = Codigo(edForFil);
    f.codFornecedor = ComboDlgFor->text();
    f.documento = ckDocumento->isChecked();
    f.serie = edNroSerie->text();
    f.subserie = edSubserie->text();
    f.numero = edNroNota->text();
    f.filial = ckFilial->isChecked();
    f.codFilial = Codigo(ComboFilial);
    f.finalidade = ckFinalidade->isChecked();
    f.finNFe = Codigo(edFINNFE);
    f.admiteComplementar = m_admiteComplementar;
    f.quitada = CheckBoxEnt->isChecked();
    f.aberta = CheckBoxAbe->isChecked();
    f.devolvida = CheckBoxCan->isChecked();
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    // 0 stands for the purchase date and 1 for the document, the positions in the combo. Without
    // the tick, or with the tick but nothing selected, the answer is -1.
    f.ordenacao = ck_ordenacao->isChecked() ? cb_ordenacao->currentIndex() : -1;
    return f;
}

// Checks the period, takes a snapshot of the filters, builds and opens the query, and then readies
// the grid for single choice or ticking. An empty result closes the query and leaves the grid
// disabled. FormShow also calls it directly for a cancelled note.
void TfrmAchaCom::btPesquisarClick()
{
    // The field being edited is committed first.
    if (QWidget* foco = focusWidget(); foco && isAncestorOf(foco))
        focusNextChild();
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    // The final date counts as midnight at its start and is compared with the server's clock.
    // Today at 00:00 is not later than now and passes; tomorrow at 00:00 is refused. An empty date
    // skips the check.
    if (final.isValid() && QDateTime(final, QTime(0, 0)) > ObtemDataHoraServidor()) {
        MostraMensagem(QStringLiteral("Data final não pode ser maior que a de hoje"), Erro, 0);
        return;
    }
    // Equal dates pass and search a single day; with either date empty there is nothing to
    // compare.
    if (inicial.isValid() && final.isValid() && inicial > final) {
        MostraMensagem(QStringLiteral("Data inicial não pode ser maior que a data final"), Erro, 0);
        return;
    }
    // MontaSql takes no arguments, so the filter reaches it through this member, which has to be
    // refreshed first.
    m_filtro = Filtro();
    MontaSql();
    ConfiguraColunas();
    TZQuery* q = dm->qrDin_Compra;
    Grade()->setEnabled(false);
    // Lifted before opening so that the emptiness test below sees the whole result. With the
    // filter still on, a result made up of rows that cannot be ticked would look like no result.
    q->SetFiltered(false);
    q->Open();
    const bool multipla = MultiplaSelecao();
    for (int i = 0; i < q->FieldCount(); ++i) {
        TZField& campo = q->Fields(i);
        // Only the tick column stays writable. The name goes through AjustaNomeBanco so that it is
        // spelled as the opened query reports it.
        campo.ReadOnly = campo.FieldName() != AjustaNomeBanco(CampoMarcacao);
    }
    for (QToolButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
        b->setVisible(multipla);
    pnSelecao->setVisible(multipla);
    // Matches the start of the column list: the situation figure, followed in ticking mode by the
    // tick column.
    Grade()->SetColunasFixas(multipla ? 2 : 1);
    LimpaChaveEscolhida();
    if (q->IsEmpty()) {
        q->Close();
        MostraMensagem(TextoVazio, Erro, 0);
        return;
    }
    // btOKClick disables these controls, so a new result has to enable them again.
    chkMostraTodos->setEnabled(true);
    for (QToolButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
        b->setEnabled(true);
    AplicaFiltroRegistros();
    Grade()->setEnabled(true);
    Grade()->setFocus();
    // The record filter may have hidden every row, so the row count is tested before the first one
    // is made current.
    if (!Grade()->currentIndex().isValid() && Grade()->model() && Grade()->model()->rowCount() > 0)
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    GradeAlterada();
}

void TfrmAchaCom::MontaSql() { dm->MontaPesquisa(m_filtro); }

// Lists the grid's columns as tab-separated entries that begin with field, width and title:
// "CODFIL\t4\tFilial\tT" shows CODFIL under "Filial". The tick column appears only in ticking mode
// and has to stay second, where the fixed-column count expects it.
void TfrmAchaCom::ConfiguraColunas()
{
    QStringList colunas;
    colunas << QStringLiteral("FLGEST\t2\t\tT");
    if (MultiplaSelecao())
        colunas << QStringLiteral("VIRTUAL\t2\t\tF");
    colunas << QStringLiteral("CODFIL\t4\tFilial\tT") << QStringLiteral("NOMCLI\t44\tFornecedor\tT")
            << QStringLiteral("ULTNOM\t30\tNome Fantasia\tT") << QStringLiteral("CODSER\t2\tSérie\tT")
            << QStringLiteral("SUBSER\t3\tSubsérie\tT") << QStringLiteral("NUMNOT\t8\tNº da Nota\tT")
            << QStringLiteral("DATCMP\t10\tCompra\tT") << QStringLiteral("DATOPE\t10\tEntrada\tT")
            << QStringLiteral("CHAVEA\t15\tChave\tT") << QStringLiteral("FRECODSER\t2\tSérie do~Frete\tT")
            << QStringLiteral("FRESUBSER\t3\tSubsérie do~Frete\tT")
            << QStringLiteral("FRENUMNOT\t8\tNº Conhecimento~do Frete\tT")
            << QStringLiteral("TRANOMCLI\t44\tTransportadora\tT")
            << QStringLiteral("TRAULTNOM\t30\tNome Fantasia da Transportadora\tT");
    Grade()->SetSelected(colunas);
    TZQuery* q = dm->qrDin_Compra;
    // The figure is worked out from the row number through ValorLinha, so drawing a row does not
    // depend on which record is current. A filled SEQFRE tells the figure that freight is linked.
    Grade()->DefineColunaFiguraLinha(AjustaNomeBanco(QStringLiteral("FLGEST")), [q](int linha) {
        return FiguraSituacaoCompra(q->ValorLinha(linha, q->IndiceCampo(QStringLiteral("FLGEST"))).toString(),
                                    !q->ValorLinha(linha, q->IndiceCampo(QStringLiteral("SEQFRE"))).isNull());
    });
}

// Judges the query's current row, so callers must stand on the row they mean. A closed or empty
// query answers false before any field is read.
bool TfrmAchaCom::LinhaSelecionavel() const
{
    TZQuery* q = dm->qrDin_Compra;
    if (!q->Active() || q->IsEmpty())
        return false;
    return CompraSelecionavel(q->FieldByName(QStringLiteral("FLGEST")).AsString(),
                              !q->FieldByName(QStringLiteral("SEQFRE")).IsNull());
}

void TfrmAchaCom::AplicaFiltroRegistros()
{
    TZQuery* q = dm->qrDin_Compra;
    if (!q->Active())
        return;
    // (FLGEST <> 'D') and (SEQFRE is NULL)
    q->OnFilterRecord = [](TZQuery& r) {
        return CompraSelecionavel(r.FieldByName(QStringLiteral("FLGEST")).AsString(),
                                  !r.FieldByName(QStringLiteral("SEQFRE")).IsNull());
    };
    // The condition is set every time but takes effect only while the box is unticked. The grid is
    // then reported as changed, because filtering may alter which row is current.
    q->SetFiltered(!chkMostraTodos->isChecked());
    GradeAlterada();
}

void TfrmAchaCom::LinhaAlterada()
{
    TZQuery* q = dm->qrDin_Compra;
    // "Novo" is offered only for a cancelled note and on a row whose FLGEST is "D"; moving to
    // another row disables it again.
    btNovo->setEnabled(isVisible() && q->Active() && !q->IsEmpty() && m_notaCancelada &&
                       q->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("D"));
}

// Mode 1 ticks the rows, mode 2 inverts them and any other value clears them. With mode 2 a row
// holding "T" gets "F", and any other content becomes "T". Rows that cannot be ticked are passed
// over.
void TfrmAchaCom::MarcaLinhas(int modo)
{
    TZQuery* q = dm->qrDin_Compra;
    if (!q->Active() || q->IsEmpty())
        return;
    // Finishes an edit still pending in the grid, so that it is settled before the loop starts
    // moving through the rows.
    q->CheckBrowseMode();
    q->DisableControls();
    // The loop ends past the last row; the bookmark brings the user back to the row that was
    // current, while the controls are still detached so that the grid does not follow the
    // movement.
    const TZBookmark marca = q->GetBookmark();
    for (q->First(); !q->Eof(); q->Next()) {
        if (!LinhaSelecionavel())
            continue;
        TZField& f = q->FieldByName(CampoMarcacao);
        const bool marcada = modo == 1 || (modo == 2 && f.AsString() != QLatin1String("T"));
        q->Edit();
        f.SetAsString(marcada ? QStringLiteral("T") : QStringLiteral("F"));
        q->Post();
    }
    q->GotoBookmark(marca);
    q->EnableControls();
}

// ------------------------------------------------------------------ OK and Novo

void TfrmAchaCom::btOKClick()
{
    TZQuery* q = dm->qrDin_Compra;
    // Needs both a valid choice and an open, filled query; if one is missing the dialog stays open
    // with its list unchanged.
    if (!ValidaEscolha() || !q->Active() || q->IsEmpty()) {
        MostraMensagem(TextoNenhumaEscolha, Erro, 0);
        return;
    }
    chkMostraTodos->setEnabled(false);
    for (QToolButton* b : {bt_InvSelecao, bt_MarcaTodos, bt_DesmarcaTodos})
        b->setEnabled(false);
    if (MultiplaSelecao()) {
        // The ticked rows under the record filter in force, then every row again.
        TfrmAchaBase::btOKClick();
        q->SetFiltered(false);
        return;
    }
    accept();
}

void TfrmAchaCom::btNovoClick()
{
    TZQuery* q = dm->qrDin_Compra;
    // Repeats the button's own conditions, since the method can also be reached without a click on
    // the button, as with F10.
    if (!btNovo->isVisible() || !btNovo->isEnabled() || !q->Active() || q->IsEmpty())
        return;
    ReprocessaNota = true;
    // SUBSER goes as the field's raw value and the others as text, so a null subseries is not
    // flattened into an empty text on the way.
    const bool existe = dm->NotaReprocessada(q->FieldByName(QStringLiteral("FILFOR")).AsString(),
                                             q->FieldByName(QStringLiteral("CODFOR")).AsString(),
                                             q->FieldByName(QStringLiteral("CODSER")).AsString(),
                                             q->FieldByName(QStringLiteral("SUBSER")).Value(),
                                             q->FieldByName(QStringLiteral("NUMNOT")).AsString());
    if (!existe) {
        // Cleared before accept: this is how LocalizaCompraNota learns that a new purchase was
        // asked for. ReprocessaNota stays true on this path.
        m_notaCancelada = false;
        accept();
        return;
    }
    MostraMensagem(QStringLiteral("Este documento já foi reprocessado."), QStringLiteral("Aviso!"), 2);
    // The note was processed before, so the request is withdrawn and the dialog stays open for
    // another row.
    ReprocessaNota = false;
}

bool TfrmAchaCom::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_F10) {
            if (btNovo->isVisible() && btNovo->isEnabled())
                btNovoClick();
            // F10 is consumed even when "Novo" is not available, so it has no other effect in this
            // dialog.
            return true;
        }
        // Enter inside the result grid is the grid's own.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The event may come from a child of the grid, so its parents are searched. Calling
            // QDialog directly skips the Enter handling of TfrmAchaBase and leaves the key to the
            // grid.
            for (QObject* o = objeto; o; o = o->parent())
                if (o == Grade())
                    return QDialog::eventFilter(objeto, evento);
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
