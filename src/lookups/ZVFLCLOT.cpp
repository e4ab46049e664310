/*
 * Searches for lots and returns the chosen one, either straight from a database lookup or through
 * a modal search window. The entry methods first try the query module dm; when that does not
 * settle the lot, they reset the controls, show the dialog and read the answer from m_lote. A
 * search copies the controls into m_filtro, builds and opens qrDin_Lote, and the current grid row
 * then fills m_lote and opens its balances. m_loteEscolhido separates a confirmed choice from a
 * row that was merely current, so each entry clears it before the dialog. m_suspendeSaidas mutes
 * the field-exit lookups while code writes to the fields.
 */
#include "ZVFLCLOT.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUIniLocal.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaLot* frmAchaLot = nullptr;

// Creates the shared window on first use and returns the same one afterwards. The destructor sets
// the pointer back to null, so a call after the window is destroyed builds a new one instead of
// returning a dangling pointer.
TfrmAchaLot* CriaFrmAchaLot()
{
    if (!frmAchaLot)
        frmAchaLot = new TfrmAchaLot(nullptr, CriaDmAchaLot());
    return frmAchaLot;
}

// The lambda ignores the parent it is given and goes through CriaFrmAchaLot, so creation by
// registration and creation on demand end up with the same instance.
static TRegistraCriacaoInicial s_registro(300, "frmAchaLot", [](QObject*) -> QObject* { return CriaFrmAchaLot(); });

namespace {
// The code is kept as item data, apart from the visible text. With nothing selected the index is
// -1 and the result is a null string, which counts as blank in the tests below.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// A blank code clears the selection. An unknown code does the same, because findData returns -1
// when nothing matches. The blank test trims, but the search uses the code exactly as given.
void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}

// Builds a field that only code fills. It takes no focus, so the Tab order skips it, yet its text
// is still set by the lookups.
QLineEdit* Leitura(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The hourglass while a query opens; the cursor comes back also when the open fails.
struct TCursorEspera {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them matched on return and on exception alike.
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
};

// Writes the form that CarregaFiltros reads back: it treats "S" as ticked and anything else, a
// missing entry included, as clear.
QString SN(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }
} // namespace

// Without a module of its own the window uses the one from CriaDmAchaLot. dm must be set before
// the body runs, since MontaTela already binds the balance grid to one of its queries.
TfrmAchaLot::TfrmAchaLot(QWidget* pai, TdmAchaLot* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaLot())
{
    setObjectName(QStringLiteral("frmAchaLot"));
    setWindowTitle(QStringLiteral("Pesquisa lote"));
    resize(900, 600);
    // The order is a contract: LinhaAlterada reads the chosen key by position, from CODFIL at 0 to
    // PERABA at 9. A field inserted or moved here must be moved there as well.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN"),    QStringLiteral("FILFOR"),
                   QStringLiteral("CODFOR"), QStringLiteral("NOMFOR"),    QStringLiteral("ULTNOMFOR"),
                   QStringLiteral("REFPRO"), QStringLiteral("NUMLOT"),    QStringLiteral("FLGPON"),
                   QStringLiteral("PERABA")};
    TextoNenhumaEscolha = QStringLiteral("Nenhum lote foi selecionado");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridLotes"));
    DefineConsulta(dm->qrDin_Lote);
    LimpaLote();
}

// Only the shared instance may clear the global pointer; destroying a separately built window
// leaves the shared one reachable.
TfrmAchaLot::~TfrmAchaLot()
{
    if (frmAchaLot == this)
        frmAchaLot = nullptr;
}

// Builds the filter page on the left and splits the result side into lots and balances. It relies
// on pnFiltros, Splitter and the grid already existing, and connects the signals before setting
// the initial state of the groups.
void TfrmAchaLot::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pcFiltros = new QTabWidget(pnFiltros);
    pcFiltros->setObjectName(QStringLiteral("pcFiltros"));
    auto* tsGeral = new QWidget(pcFiltros);
    tsGeral->setObjectName(QStringLiteral("tsGeral"));
    pcFiltros->addTab(tsGeral, QStringLiteral("&Geral"));
    lp->addWidget(pcFiltros);
    auto* lg = new QVBoxLayout(tsGeral);

    // Purchase document.
    auto* gCompra = new QGroupBox(QStringLiteral("&Compra:"), tsGeral);
    auto* lc = new QGridLayout(gCompra);
    ckCompra = new QCheckBox(gCompra);
    ckCompra->setObjectName(QStringLiteral("ckCompra"));
    edNroSerie = new QLineEdit(gCompra);
    edNroSerie->setObjectName(QStringLiteral("edNroSerie"));
    edNroSerie->setMaxLength(2);
    // textEdited fires for typing only, not for setText, so the replacement does not call this
    // handler again. setText moves the cursor to the end, hence the saved position, without which
    // typing in the middle of the text would jump.
    connect(edNroSerie, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int p = edNroSerie->cursorPosition();
            edNroSerie->setText(t.toUpper());
            edNroSerie->setCursorPosition(p);
        }
    });
    edSubserie = new QLineEdit(gCompra);
    edSubserie->setObjectName(QStringLiteral("edSubserie"));
    edSubserie->setMaxLength(3);
    // Blanks are accepted as well as digits because the exit handler fills the value with blanks
    // up to width 3. A digits-only pattern would reject the field's own formatted text, and
    // editingFinished is held back on Enter while the validator is not satisfied.
    edSubserie->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,3}")), edSubserie));
    edNroNota = new QLineEdit(gCompra);
    edNroNota->setObjectName(QStringLiteral("edNroNota"));
    edNroNota->setMaxLength(9);
    edNroNota->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,9}")), edNroNota));
    lc->addWidget(ckCompra, 0, 0);
    lc->addWidget(new QLabel(QStringLiteral("Série"), gCompra), 0, 1);
    lc->addWidget(edNroSerie, 0, 2);
    lc->addWidget(new QLabel(QStringLiteral("Subsérie:"), gCompra), 0, 3);
    lc->addWidget(edSubserie, 0, 4);
    lc->addWidget(new QLabel(QStringLiteral("Nº Nota:"), gCompra), 1, 1);
    lc->addWidget(edNroNota, 1, 2, 1, 3);
    lg->addWidget(gCompra);
    // An empty field stays empty instead of becoming a run of blanks. Trimming first lets the
    // handler run again on an already formatted value without adding to it.
    connect(edSubserie, &QLineEdit::editingFinished, this, [this] {
        if (!edSubserie->text().trimmed().isEmpty())
            edSubserie->setText(PreencheEsquerda(edSubserie->text().trimmed(), QLatin1Char(' '), 3));
    });
    connect(edNroNota, &QLineEdit::editingFinished, this, [this] {
        if (!edNroNota->text().trimmed().isEmpty())
            edNroNota->setText(PreencheEsquerda(edNroNota->text().trimmed(), QLatin1Char(' '), 9));
    });

    // Supplier.
    auto* gFor = new QGroupBox(QStringLiteral("&Fornecedor:"), tsGeral);
    auto* lf = new QGridLayout(gFor);
    ckFornecedor = new QCheckBox(QStringLiteral("Código"), gFor);
    ckFornecedor->setObjectName(QStringLiteral("ckFornecedor"));
    cbFilFor = new QComboBox(gFor);
    cbFilFor->setObjectName(QStringLiteral("cbFilFor"));
    cdCodFor = new QLineEdit(gFor);
    cdCodFor->setObjectName(QStringLiteral("cdCodFor"));
    cdCodFor->setMaxLength(6);
    btCodFor = new QToolButton(gFor);
    btCodFor->setObjectName(QStringLiteral("btCodFor"));
    btCodFor->setText(QStringLiteral("..."));
    edNomFor = Leitura(gFor, "edNomFor");
    edUltNom = Leitura(gFor, "edUltNom");
    lf->addWidget(ckFornecedor, 0, 0);
    lf->addWidget(cbFilFor, 0, 1);
    lf->addWidget(cdCodFor, 0, 2);
    lf->addWidget(btCodFor, 0, 3);
    lf->addWidget(new QLabel(QStringLiteral("Nome/Razão Social"), gFor), 1, 0);
    lf->addWidget(edNomFor, 1, 1, 1, 3);
    lf->addWidget(new QLabel(QStringLiteral("Sobrenome/Nome Fantasia"), gFor), 2, 0);
    lf->addWidget(edUltNom, 2, 1, 1, 3);
    lg->addWidget(gFor);
    connect(cdCodFor, &QLineEdit::editingFinished, this, [this] { SaiCodigoFornecedor(); });
    // The button passes empty codes, so the supplier search does not start from what is typed,
    // unlike leaving the code field, which passes the branch and the code.
    connect(btCodFor, &QToolButton::clicked, this, [this] { BuscaFornecedor(QString(), QString()); });

    // Grade reference.
    auto* gRef = new QGroupBox(QStringLiteral("&Referência de Grade:"), tsGeral);
    auto* lr = new QGridLayout(gRef);
    ckRefPro = new QCheckBox(gRef);
    ckRefPro->setObjectName(QStringLiteral("ckRefPro"));
    ckRefPro->setToolTip(QStringLiteral("Traz único item de grade"));
    cdRefPro = new QLineEdit(gRef);
    cdRefPro->setObjectName(QStringLiteral("cdRefPro"));
    btRefPro = new QToolButton(gRef);
    btRefPro->setObjectName(QStringLiteral("btRefPro"));
    btRefPro->setText(QStringLiteral("..."));
    edDesMat = Leitura(gRef, "edDesMat");
    edEspMat = Leitura(gRef, "edEspMat");
    edNomDiv = Leitura(gRef, "edNomDiv");
    edNomSub = Leitura(gRef, "edNomSub");
    lr->addWidget(ckRefPro, 0, 0);
    lr->addWidget(cdRefPro, 0, 1);
    lr->addWidget(btRefPro, 0, 2);
    // The row counter moves on only when the field is added, after the label has used it, so each
    // label shares a row with its field, from row 1 to row 4.
    int linha = 1;
    for (auto [texto, edit] : {std::pair{"Descrição:", edDesMat}, std::pair{"Especificação:", edEspMat},
                               std::pair{"Divisão:", edNomDiv}, std::pair{"Subdivisão:", edNomSub}}) {
        lr->addWidget(new QLabel(QString::fromUtf8(texto), gRef), linha, 0);
        lr->addWidget(edit, linha++, 1, 1, 2);
    }
    lg->addWidget(gRef);
    // The mute flag is tested here and not inside SaiReferencia, so that ItemLote can call that
    // method directly after filling the field.
    connect(cdRefPro, &QLineEdit::editingFinished, this, [this] {
        if (!m_suspendeSaidas)
            SaiReferencia();
    });
    connect(btRefPro, &QToolButton::clicked, this, [this] { BuscaReferencia(QString()); });

    // Lot number.
    auto* gLote = new QGroupBox(QStringLiteral("&Número do Lote:"), tsGeral);
    auto* ll = new QHBoxLayout(gLote);
    ckLote = new QCheckBox(gLote);
    ckLote->setObjectName(QStringLiteral("ckLote"));
    edNumLot = new QLineEdit(gLote);
    edNumLot->setObjectName(QStringLiteral("edNumLot"));
    ll->addWidget(ckLote);
    ll->addWidget(edNumLot);
    lg->addWidget(gLote);

    // Validity.
    auto* gVal = new QGroupBox(QStringLiteral("&Data de Validade:"), tsGeral);
    auto* lv = new QGridLayout(gVal);
    ckValidade = new QCheckBox(gVal);
    ckValidade->setObjectName(QStringLiteral("ckValidade"));
    edInicial = CriaData(gVal, QStringLiteral("edInicial"));
    edFinal = CriaData(gVal, QStringLiteral("edFinal"));
    lv->addWidget(ckValidade, 0, 0);
    lv->addWidget(new QLabel(QStringLiteral("Inicial"), gVal), 0, 1);
    lv->addWidget(edInicial, 0, 2);
    lv->addWidget(new QLabel(QStringLiteral("Final"), gVal), 1, 1);
    lv->addWidget(edFinal, 1, 2);
    lg->addWidget(gVal);

    lg->addWidget(new QLabel(QStringLiteral("Ordenar por:"), tsGeral));
    dbOrdenar = new QComboBox(tsGeral);
    dbOrdenar->setObjectName(QStringLiteral("dbOrdenar"));
    dbOrdenar->addItems(ItensOrdemLote());
    dbOrdenar->setCurrentIndex(0);
    lg->addWidget(dbOrdenar);
    ck_SomenteSaldoPositivo =
        new QCheckBox(QStringLiteral("Desconsiderar lotes com saldo zerado ou negativo"), tsGeral);
    ck_SomenteSaldoPositivo->setObjectName(QStringLiteral("ck_SomenteSaldoPositivo"));
    lg->addWidget(ck_SomenteSaldoPositivo);
    ck_LotesInativos = new QCheckBox(QStringLiteral("Trazer lotes inativos"), tsGeral);
    ck_LotesInativos->setObjectName(QStringLiteral("ck_LotesInativos"));
    // Starts disabled; FormShow enables it according to PermiteLotesInativos each time the window
    // is shown.
    ck_LotesInativos->setEnabled(false);
    lg->addWidget(ck_LotesInativos);
    lg->addStretch();

    // The lambdas below capture these lists by value, because the locals are gone when the signals
    // fire. The first control in each list is the one AjustaGrupo focuses, so the order matters.
    const QList<QWidget*> compra{edNroSerie, edSubserie, edNroNota};
    const QList<QWidget*> fornecedor{cbFilFor, cdCodFor, btCodFor};
    const QList<QWidget*> referencia{cdRefPro, btRefPro};
    const QList<QWidget*> lote{edNumLot};
    const QList<QWidget*> validade{edInicial, edFinal};
    connect(ckCompra, &QCheckBox::toggled, this, [this, compra] { AjustaGrupo(ckCompra, compra, true); });
    connect(ckFornecedor, &QCheckBox::toggled, this, [this, fornecedor] { AjustaGrupo(ckFornecedor, fornecedor); });
    connect(ckRefPro, &QCheckBox::toggled, this, [this, referencia] { AjustaGrupo(ckRefPro, referencia); });
    connect(ckLote, &QCheckBox::toggled, this, [this, lote] { AjustaGrupo(ckLote, lote); });
    // Both dates are emptied whenever the tick changes, in either direction. Code that restores a
    // period must therefore tick first and set the dates afterwards, as CarregaFiltros does.
    connect(ckValidade, &QCheckBox::toggled, this, [this, validade] {
        DefineDataDe(edInicial, QDate());
        DefineDataDe(edFinal, QDate());
        AjustaGrupo(ckValidade, validade);
    });
    // toggled is not emitted for the state a check box is created with, so the groups are put into
    // their unticked look by hand. The window is not visible yet, so no focus moves.
    AjustaGrupo(ckCompra, compra, true);
    AjustaGrupo(ckFornecedor, fornecedor);
    AjustaGrupo(ckRefPro, referencia);
    AjustaGrupo(ckLote, lote);
    AjustaGrupo(ckValidade, validade);

    // The lots above, the balances of the current lot below.
    auto* direita = new QSplitter(Qt::Vertical);
    direita->setObjectName(QStringLiteral("spSaldo"));
    // The grid is fetched before the new splitter takes over pane 1. Adding it to that splitter
    // gives it a parent again, since replaceWidget leaves the widget it takes out without one.
    TZGrade* grade = Grade();
    Splitter->replaceWidget(1, direita);
    direita->addWidget(grade);
    auto* gSaldo = new QGroupBox(QStringLiteral("Saldo"), direita);
    gSaldo->setObjectName(QStringLiteral("gbSaldo"));
    auto* ls = new QVBoxLayout(gSaldo);
    GridSaldo = new TZGrade(gSaldo);
    GridSaldo->setObjectName(QStringLiteral("GridSaldo"));
    GridSaldo->ReadOnly = true;
    GridSaldo->Editing = false;
    GridSaldo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSaldo->setFocusPolicy(Qt::ClickFocus);
    ls->addWidget(GridSaldo);
    direita->addWidget(gSaldo);
    Splitter->setStretchFactor(1, 1);
    // The balance grid is bound once, here. LinhaAlterada reopens the same query object for each
    // lot, so the binding stays valid and only the columns are refreshed.
    GridSaldo->SetDataSet(dm->qr_SaldoLote);
    GridSaldo->SetSelected({QStringLiteral("CODFIL\t10\tFilial\tT"), QStringLiteral("DESMUL\t20\tSubestoque\tT"),
                            QStringLiteral("QTDEST\t20\tSaldo\tT"), QStringLiteral("RESERV\t20\tReserva\tT")});
    Grade()->DefineColunaMarca(QStringLiteral("FLGPON"));
}

// Enables the controls of a group and colours their background by the tick. With janela true the
// active colour is the palette's Base, otherwise ToolTipBase; an unticked group takes the Button
// colour.
void TfrmAchaLot::AjustaGrupo(QCheckBox* tique, const QList<QWidget*>& controles, bool janela)
{
    const bool marcado = tique->isChecked();
    const QColor ligado =
        QApplication::palette().color(janela ? QPalette::Base : QPalette::ToolTipBase);
    const QColor desligado = QApplication::palette().color(QPalette::Button);
    for (QWidget* w : controles) {
        w->setEnabled(marcado);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, marcado ? ligado : desligado);
        w->setPalette(p);
    }
    // Focus moves only in a visible window. Ticks set by code while the dialog is still hidden, as
    // in ItemLote before it opens, leave the focus alone.
    if (marcado && isVisible() && !controles.isEmpty())
        controles.first()->setFocus();
}

// ------------------------------------------------------------------ state

void TfrmAchaLot::LimpaLote()
{
    m_lote = TLoteEscolhido();
    LimpaChaveEscolhida();
}

// Disables the grid before closing its query and closes the balances too, since they belong to a
// lot that is no longer listed.
void TfrmAchaLot::FechaResultado()
{
    Grade()->setEnabled(false);
    dm->qrDin_Lote->Close();
    dm->qr_SaldoLote->Close();
}

// Returns the search conditions to blank and closes the result. The balance tick, the
// inactive-lots tick and the sort order are left as they are, so what CarregaFiltros loaded for
// them survives the reset.
void TfrmAchaLot::Reinicia()
{
    m_suspendeSaidas = true;
    for (QCheckBox* c : {ckRefPro, ckFornecedor, ckCompra, ckLote, ckValidade}) {
        c->setChecked(false);
        // Undoes the lock that ItemLote puts on the product tick. The fields need no call of their
        // own: toggling the tick sets them through AjustaGrupo.
        c->setEnabled(true);
    }
    for (QLineEdit* e : {cdRefPro, edDesMat, edEspMat, edNomDiv, edNomSub, cdCodFor, edNomFor, edUltNom, edNroSerie,
                         edSubserie, edNroNota, edNumLot})
        e->clear();
    cbFilFor->setCurrentIndex(-1);
    // Unticking ckValidade already empties the dates, but only if the tick actually changes; these
    // calls cover the case where it was clear from the start.
    DefineDataDe(edInicial, QDate());
    DefineDataDe(edFinal, QDate());
    FechaResultado();
    m_suspendeSaidas = false;
}

// The user's name is part of the section, so users sharing one INI file keep separate filters.
QString TfrmAchaLot::SecaoFiltros() const { return QStringLiteral("_frmAchaLot") + ApelidoUsuario; }

// Restores the filters saved by SalvaFiltros. Supplier, purchase document and lot number are not
// stored, so they keep whatever state they have.
void TfrmAchaLot::CarregaFiltros()
{
    const TIniFile ini(ObtemArquivoIni());
    const QString secao = SecaoFiltros();
    auto tique = [&](QCheckBox* c) { c->setChecked(ini.ReadString(secao, c->objectName(), QString()) == QLatin1String("S")); };
    tique(ck_SomenteSaldoPositivo);
    tique(ck_LotesInativos);
    tique(ckValidade);
    // The dates are read after the tick because a change of the tick empties them. When the period
    // is not ticked, the stored dates are not read at all.
    if (ckValidade->isChecked()) {
        const QString padrao = QStringLiteral("31/12/1899");
        DefineDataDe(edInicial, QDate::fromString(ini.ReadString(secao, QStringLiteral("edInicial"), padrao), QStringLiteral("dd/MM/yyyy")));
        DefineDataDe(edFinal, QDate::fromString(ini.ReadString(secao, QStringLiteral("edFinal"), padrao), QStringLiteral("dd/MM/yyyy")));
    }
    // An item lookup set the product tick and reference itself.
    if (!m_abertoPorItem) {
        m_suspendeSaidas = true;
        tique(ckRefPro);
        if (ckRefPro->isChecked())
            cdRefPro->setText(ini.ReadString(secao, QStringLiteral("cdRefPro"), QString()));
        else
            cdRefPro->clear();
        m_suspendeSaidas = false;
    }
    // A stored position outside the list, for example 9 when the combo has fewer items or a
    // negative number, falls back to the first order.
    const int ordem = ini.ReadInteger(secao, QStringLiteral("dbOrdenar"), 0);
    dbOrdenar->setCurrentIndex(ordem >= 0 && ordem < dbOrdenar->count() ? ordem : 0);
}

// Rewrites the user's section from scratch, so entries no longer written do not linger.
void TfrmAchaLot::SalvaFiltros()
{
    TIniFile ini(ObtemArquivoIni());
    const QString secao = SecaoFiltros();
    if (ini.SectionExists(secao))
        ini.EraseSection(secao);
    // The keys of the ticks must equal the object names of the check boxes, because CarregaFiltros
    // looks them up through objectName().
    ini.WriteString(secao, QStringLiteral("ck_SomenteSaldoPositivo"), SN(ck_SomenteSaldoPositivo->isChecked()));
    ini.WriteString(secao, QStringLiteral("ck_LotesInativos"), SN(ck_LotesInativos->isChecked()));
    ini.WriteString(secao, QStringLiteral("ckValidade"), SN(ckValidade->isChecked()));
    // An empty date, or any date while the period is unticked, is stored as 30/12/1899, so the
    // entry always holds a date in the same format.
    auto data = [&](QDateEdit* d) {
        const QDate v = DataDe(d);
        return ckValidade->isChecked() && v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("30/12/1899");
    };
    ini.WriteString(secao, QStringLiteral("edInicial"), data(edInicial));
    ini.WriteString(secao, QStringLiteral("edFinal"), data(edFinal));
    ini.WriteString(secao, QStringLiteral("ckRefPro"), SN(ckRefPro->isChecked()));
    ini.WriteString(secao, QStringLiteral("cdRefPro"), ckRefPro->isChecked() ? cdRefPro->text() : QString());
    ini.WriteInteger(secao, QStringLiteral("dbOrdenar"), dbOrdenar->currentIndex());
}

// ------------------------------------------------------------------ supplier and reference

void TfrmAchaLot::SaiCodigoFornecedor()
{
    if (m_suspendeSaidas || cdCodFor->text().trimmed().isEmpty())
        return;
    const QString codigo = PreencheEsquerda(cdCodFor->text().trimmed(), QLatin1Char(' '), 6);
    m_suspendeSaidas = true;
    cdCodFor->setText(codigo);
    m_suspendeSaidas = false;
    BuscaFornecedor(Codigo(cbFilFor), codigo);
}

// Works on copies of the codes, which LocalizaFornecedor may replace with the supplier chosen. If
// it returns false, the method ends before touching a field, so the previous code and names stay.
void TfrmAchaLot::BuscaFornecedor(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaFornecedor(fil, cod))
        return;
    m_suspendeSaidas = true;
    EscolheCodigo(cbFilFor, fil);
    cdCodFor->setText(cod);
    m_suspendeSaidas = false;
    // The names are read from a second query opened with the final codes. If it has no row, both
    // names are blanked so that those of an earlier supplier do not remain beside the new code.
    dm->AbreFornecedor(fil, cod);
    const bool achou = !dm->qr_Fornecedor->IsEmpty();
    edNomFor->setText(achou ? dm->qr_Fornecedor->FieldByName(QStringLiteral("NOMCLI")).AsString() : QString());
    edUltNom->setText(achou ? dm->qr_Fornecedor->FieldByName(QStringLiteral("ULTNOM")).AsString() : QString());
}

void TfrmAchaLot::SaiReferencia()
{
    if (!cdRefPro->text().trimmed().isEmpty())
        BuscaReferencia(cdRefPro->text());
}

// Resolves a reference through the grade search and fills the four description fields. A false
// result from that search leaves everything as it was.
void TfrmAchaLot::BuscaReferencia(const QString& referencia)
{
    QString ref = referencia;
    if (!CriaFrmAchaGra()->LocalizaGrade(ref))
        return;
    m_suspendeSaidas = true;
    cdRefPro->setText(ref);
    if (dm->AbreGrade(ref)) {
        TZQuery* g = dm->qr_Grade;
        // The reference stored in the record wins over the one returned by the search: if the two
        // differ, the field shows the stored one, which is what Filtro will later read.
        const QString saldo = g->FieldByName(QStringLiteral("REFPRO")).AsString();
        if (saldo != ref)
            cdRefPro->setText(saldo);
        edDesMat->setText(g->FieldByName(QStringLiteral("DESMAT")).AsString());
        edEspMat->setText(g->FieldByName(QStringLiteral("ESPMAT")).AsString());
        edNomDiv->setText(g->FieldByName(QStringLiteral("NOMDIV")).AsString());
        edNomSub->setText(g->FieldByName(QStringLiteral("NOMSUB")).AsString());
    } else {
        // The reference itself stays in the field; just the descriptions go, so they cannot
        // describe another product.
        for (QLineEdit* e : {edDesMat, edEspMat, edNomDiv, edNomSub})
            e->clear();
    }
    m_suspendeSaidas = false;
}

// ------------------------------------------------------------------ search

TFiltroLote TfrmAchaLot::Filtro() const
{
    TFiltroLote f;
    f.produto = ckRefPro->isChecked();
    f.referencia = cdRefPro->text();
    f.fornecedor = ckFornecedor->isChecked();
    f.filFor = Codigo(cbFilFor);
    f.codFor = cdCodFor->text();
    f.compra = ckCompra->isChecked();
    f.serie = edNroSerie->text();
    f.subserie = edSubserie->text();
    f.numero = edNroNota->text();
    f.lote = ckLote->isChecked();
    f.numLot = edNumLot->text();
    f.validade = ckValidade->isChecked();
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    f.ordem = qMax(0, dbOrdenar->currentIndex());
    f.somenteSaldoPositivo = ck_SomenteSaldoPositivo->isChecked();
    f.lotesInativos = ck_LotesInativos->isChecked();
    return f;
}

// Checks the filters, runs the query and puts the grid on the first lot. The checks work on the
// snapshot in m_filtro, the same one MontaSql uses, so what is validated is what is searched.
void TfrmAchaLot::btPesquisarClick()
{
    m_filtro = Filtro();
    if (FiltroLoteVazio(m_filtro)) {
        MostraMensagem(QStringLiteral("Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa"),
                       QStringLiteral("Aviso"), 1);
        pcFiltros->setCurrentIndex(0);
        ckRefPro->setFocus();
        // A search without conditions also closes the previous result, whereas the two date errors
        // below return with it still open.
        FechaResultado();
        return;
    }
    if (m_filtro.validade && (!m_filtro.inicial.isValid() || !m_filtro.final.isValid())) {
        MostraMensagem(QStringLiteral("Informe a data inicial e final para o filtro!"), QStringLiteral("Aviso"), 1);
        return;
    }
    if (m_filtro.validade && m_filtro.inicial > m_filtro.final) {
        MostraMensagem(QStringLiteral("Data inicial não pode ser maior que a data final"), QStringLiteral("Aviso"), 1);
        return;
    }
    MontaSql();
    ConfiguraColunas();
    Grade()->setEnabled(false);
    dm->qrDin_Lote->Close();
    {
        // The block ends right after the open, so the normal cursor is back before any of the
        // messages below appears.
        TCursorEspera espera;
        dm->qrDin_Lote->Open();
    }
    LimpaLote();
    if (dm->qrDin_Lote->IsEmpty()) {
        FechaResultado();
        // In an item lookup with a lot number, an empty result drops that number and searches once
        // more by the remaining filters. The nested call cannot enter this branch again because
        // ckLote is now clear, so the recursion stops after one level.
        if (m_buscaItem && ckLote->isChecked()) {
            MostraMensagem(QStringLiteral("Lote não cadastrado."), QStringLiteral("Aviso"), 2);
            edNumLot->clear();
            ckLote->setChecked(false);
            btPesquisarClick();
        } else if (m_buscaItem) {
            MostraMensagem(QStringLiteral("Não há nenhum lote cadastrado para esse produto."), QStringLiteral("Aviso"), 2);
        } else {
            MostraMensagem(QStringLiteral("Nenhum lote satifaz a condição."), QStringLiteral("Aviso"), 2);
        }
        return;
    }
    Grade()->setEnabled(true);
    if (isVisible())
        Grade()->setFocus();
    if (Grade()->model())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    // Called directly and not left to the index change, since setCurrentIndex reports nothing when
    // the grid already stands on that row.
    GradeAlterada();
}

void TfrmAchaLot::MontaSql() { dm->MontaPesquisa(m_filtro); }

void TfrmAchaLot::ConfiguraColunas()
{
    Grade()->SetSelected(
        {QStringLiteral("REFPRO\t20\tReferência~de Grade\tT"), QStringLiteral("DESMAT\t30\tDescrição\tT"),
         QStringLiteral("ESPMAT\t15\tEspecificação\tT"), QStringLiteral("NOMDIV\t15\tDivisão\tT"),
         QStringLiteral("NOMSUB\t15\tSubdivisão\tT"), QStringLiteral("NUMLOT\t20\tNúmero do lote\tT"),
         QStringLiteral("TONALI\t20\tTonalidade\tT"), QStringLiteral("TAMANH\t20\tTamanho\tT"),
         QStringLiteral("DATVAL\t18\tData de validade\tT"), QStringLiteral("FILFOR\t4\tFilial~Fornecedor\tT"),
         QStringLiteral("CODFOR\t6\tCódigo~Fornecedor\tT"), QStringLiteral("NOMFOR\t23\tNome/Razão Social\tT"),
         QStringLiteral("ULTNOMFOR\t23\tSobrenome/Nome fantasia\tT"), QStringLiteral("FLGPON\t1\tPonta de Estoque\tT")});
}

// Copies the key of the current row into m_lote and opens the balances of that lot. Without a key
// or a result it clears both, so nothing of the previous row can be confirmed.
void TfrmAchaLot::LinhaAlterada()
{
    const QStringList& c = ChaveEscolhida();
    if (c.isEmpty() || dm->qrDin_Lote->IsEmpty()) {
        LimpaLote();
        dm->qr_SaldoLote->Close();
        return;
    }
    // The positions follow CamposChave. value() gives an empty string past the end of the list, so
    // a short key leads to blank parts, which btOKClick refuses, and not to an invalid access.
    m_lote.codfil = c.value(0);
    m_lote.sequen = c.value(1);
    m_lote.filfor = c.value(2);
    m_lote.codfor = c.value(3);
    m_lote.nomfor = c.value(4);
    m_lote.ultnom = c.value(5);
    m_lote.refpro = c.value(6);
    m_lote.numlot = c.value(7);
    m_lote.flgpon = c.value(8);
    m_lote.peraba = c.value(9).toDouble();
    dm->AbreSaldo(m_lote.codfil, m_lote.sequen);
    // The formatting comes after AbreSaldo and is repeated for each lot; AtualizaColunas follows
    // so that the grid picks up the fields as they now are.
    ConfiguraCampoNumerico(&dm->qr_SaldoLote->FieldByName(QStringLiteral("QTDEST")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&dm->qr_SaldoLote->FieldByName(QStringLiteral("RESERV")), 12, 4, false, 0);
    GridSaldo->AtualizaColunas();
}

// Confirms the current lot only if its six identifying parts are filled. Supplier names, FLGPON
// and PERABA may be blank. The flag is set before accept() because the entry methods look at it
// once the dialog has ended.
void TfrmAchaLot::btOKClick()
{
    const TLoteEscolhido& l = m_lote;
    for (const QString* p : {&l.codfil, &l.sequen, &l.filfor, &l.codfor, &l.refpro, &l.numlot})
        if (p->trimmed().isEmpty()) {
            MostraMensagem(TextoNenhumaEscolha, QStringLiteral("Erro"), 0);
            return;
        }
    m_loteEscolhido = true;
    accept();
}

// ------------------------------------------------------------------ show and close

void TfrmAchaLot::FormShow()
{
    Apelido = ApelidoUsuario;
    ck_LotesInativos->setEnabled(PermiteLotesInativos);
    // Refilling the combo may lose its selection, so the code is remembered and chosen again
    // afterwards. If the new list lacks it, the combo ends up with nothing selected.
    const QString escolhida = Codigo(cbFilFor);
    PreencheComboDominio(cbFilFor, 31);
    EscolheCodigo(cbFilFor, escolhida);
    // Applies when the filter pane has no width: it gets its preferred width and the result side
    // the rest, at least 1.
    if (Splitter->sizes().value(0) == 0)
        Splitter->setSizes({pnFiltros->sizeHint().width(), qMax(1, width() - pnFiltros->sizeHint().width())});
    pcFiltros->setCurrentIndex(0);
    CarregaFiltros();
    // Must follow CarregaFiltros, which may have ticked the box from the saved filters; a disabled
    // but ticked box would still be read by Filtro.
    if (!PermiteLotesInativos)
        ck_LotesInativos->setChecked(false);
    Grade()->IniAttributes.SectionName = QStringLiteral("_frmAchaLotGridLotes") + ApelidoUsuario;
    // In an item lookup the tick is locked, and the focus is then left where it is.
    if (ckRefPro->isEnabled())
        ckRefPro->setFocus();
}

void TfrmAchaLot::FormClose() { SalvaFiltros(); }

// ------------------------------------------------------------------ entries

bool TfrmAchaLot::LocalizaLote(QString& CODFIL, QString& FILFOR, QString& CODFOR, QString& REFPRO, QString& NUMLOT)
{
    m_abertoPorItem = false;
    CarregaFiltros();
    bool completa = true;
    for (const QString* p : {&CODFIL, &FILFOR, &CODFOR, &REFPRO, &NUMLOT})
        completa = completa && !p->trimmed().isEmpty();
    if (completa && dm->BuscaLote(CODFIL, FILFOR, CODFOR, REFPRO, NUMLOT))
        return true;
    Reinicia();
    LimpaLote();
    m_loteEscolhido = false;
    if (ExibeDialogo() != QDialog::Accepted || !m_loteEscolhido)
        return false;
    CODFIL = m_lote.codfil;
    FILFOR = m_lote.filfor;
    CODFOR = m_lote.codfor;
    REFPRO = m_lote.refpro;
    NUMLOT = m_lote.numlot;
    return true;
}

// The lookup that never opens a window: it turns the five visible parts into the key CODFIL and
// SEQUEN. A blank part or a lot not found gives false with both outputs untouched. The key is read
// from qrBuscas, where BuscaLote leaves the record.
bool TfrmAchaLot::ObtemChaveLote(const QString& CODFIL, const QString& FILFOR, const QString& CODFOR,
                                 const QString& REFPRO, const QString& NUMLOT, QString& CODFILLOT, QString& SEQUEN)
{
    for (const QString* p : {&CODFIL, &FILFOR, &CODFOR, &REFPRO, &NUMLOT})
        if (p->trimmed().isEmpty())
            return false;
    if (!dm->BuscaLote(CODFIL, FILFOR, CODFOR, REFPRO, NUMLOT))
        return false;
    CODFILLOT = dm->qrBuscas->FieldByName(QStringLiteral("CODFIL")).AsString();
    SEQUEN = dm->qrBuscas->FieldByName(QStringLiteral("SEQUEN")).AsString();
    return true;
}

// Finds the lot of an item in up to two passes: a single lot is returned directly, a supplier
// given by the caller is tried next, and the dialog comes last. On failure all twelve arguments
// are blanked, item codes included; on success FILMAT, CODMAT, CODCOR and CODTAM stay as passed.
bool TfrmAchaLot::ItemLote(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR, QString& NOMCLI,
                           QString& ULTNOM, QString& FILMAT, QString& CODMAT, QString& NUMLOT, QString& CODCOR,
                           QString& CODTAM, QString& FLGPON, bool AbreDialogo)
{
    auto esvazia = [&] {
        for (QString* p : {&CODFIL, &SEQUEN, &FILFOR, &CODFOR, &NOMCLI, &ULTNOM, &FILMAT, &CODMAT, &NUMLOT, &CODCOR,
                           &CODTAM, &FLGPON})
            p->clear();
    };
    m_abertoPorItem = false;
    for (;;) {
        // Loading before Reinicia keeps the saved balance tick and sort order for the search made
        // below, while the saved validity and product conditions are wiped.
        CarregaFiltros();
        m_loteEscolhido = false;
        m_buscaItem = AbreDialogo;
        Reinicia();
        dm->AbreLotesItem(FILMAT, CODMAT, CODCOR, CODTAM, NUMLOT);
        TZQuery* q = dm->qr_BuscasNumLot;
        const int linhas = q->RecordCount();
        // AbreDialogo set to false prevents the window only in this case. With two or more lots
        // and no matching supplier, the dialog opens whatever its value.
        if (linhas == 0 && !AbreDialogo) {
            esvazia();
            return false;
        }
        auto campo = [q](const char* nome) { return q->FieldByName(QString::fromLatin1(nome)).AsString(); };
        if (linhas == 1) {
            q->First();
            CODFIL = campo("CODFIL");
            SEQUEN = campo("SEQUEN");
            FILFOR = campo("FILFOR");
            CODFOR = campo("CODFOR");
            NOMCLI = campo("NOMCLI");
            ULTNOM = campo("ULTNOM");
            FLGPON = campo("FLGPON");
            return true;
        }
        // Both supplier parts are needed to narrow the list. Locate moves the query to the
        // matching row, and campo then reads from that row.
        if (!FILFOR.trimmed().isEmpty() && !CODFOR.trimmed().isEmpty()) {
            if (q->Locate({QStringLiteral("FILFOR"), QStringLiteral("CODFOR")}, {FILFOR, CODFOR}, loCaseInsensitive)) {
                m_lote.codfil = campo("CODFIL");
                m_lote.sequen = campo("SEQUEN");
                m_lote.filfor = campo("FILFOR");
                m_lote.codfor = campo("CODFOR");
                m_lote.nomfor = campo("NOMCLI");
                m_lote.ultnom = campo("ULTNOM");
                m_lote.refpro = campo("REFPRO");
                m_lote.numlot = campo("NUMLOT");
                m_lote.flgpon = campo("FLGPON");
                m_lote.peraba = q->FieldByName(QStringLiteral("PERABA")).AsFloat();
                m_loteEscolhido = true;
                break;
            }
            // Example: three lots and supplier 1/25, which has none of them. Both codes are
            // blanked and the loop repeats; the second pass skips this block and goes on to the
            // dialog. As the codes are now empty, there is no third pass.
            FILFOR.clear();
            CODFOR.clear();
            continue;
        }
        LimpaLote();
        QString referencia;
        if (linhas > 0) {
            q->First();
            referencia = campo("REFPRO");
        } else {
            // With no lot to take the reference from, it is derived from the item codes; blank
            // colour or size converts to 0.
            referencia = dm->ReferenciaItem(FILMAT, CODMAT, CODCOR.trimmed().toInt(), CODTAM.trimmed().toInt());
        }
        ckRefPro->setChecked(true);
        // The exit lookup is muted while the text is set, and SaiReferencia is then called
        // explicitly, so the reference is resolved once and at a known point.
        m_suspendeSaidas = true;
        cdRefPro->setText(referencia);
        m_suspendeSaidas = false;
        SaiReferencia();
        if (!NUMLOT.trimmed().isEmpty()) {
            ckLote->setChecked(true);
            edNumLot->setText(NUMLOT);
        } else {
            edNumLot->clear();
            ckLote->setChecked(false);
        }
        // The search runs before the dialog is shown, so the window opens with the item's lots
        // already listed.
        btPesquisarClick();
        // The lock comes after the search because ticking ckRefPro enabled these controls. It
        // keeps the user on the product the caller asked for; Reinicia releases it on the next
        // lookup.
        ckRefPro->setEnabled(false);
        cdRefPro->setEnabled(false);
        btRefPro->setEnabled(false);
        // While this is true CarregaFiltros leaves the product tick and reference alone, so the
        // load done in FormShow does not replace the item with a saved reference. It is cleared on
        // exceptions too, or later loads would skip the saved product filter.
        m_abertoPorItem = true;
        try {
            ExibeDialogo();
        } catch (...) {
            m_abertoPorItem = false;
            throw;
        }
        m_abertoPorItem = false;
        break;
    }
    // The dialog's own result is not examined: btOKClick sets the flag, as does the supplier match
    // above, so a cancelled window arrives here with it still false.
    if (!m_loteEscolhido) {
        esvazia();
        return false;
    }
    CODFIL = m_lote.codfil;
    SEQUEN = m_lote.sequen;
    FILFOR = m_lote.filfor;
    CODFOR = m_lote.codfor;
    NOMCLI = m_lote.nomfor;
    ULTNOM = m_lote.ultnom;
    NUMLOT = m_lote.numlot;
    FLGPON = m_lote.flgpon;
    return true;
}

// Gives callers the full search, with the FLGPON value of the chosen lot as an extra output.
bool TfrmAchaLot::LocalizaLoteItemFlag(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR,
                                       QString& NOMCLI, QString& ULTNOM, QString& FILMAT, QString& CODMAT,
                                       QString& NUMLOT, QString& CODCOR, QString& CODTAM, QString& FLGPON,
                                       bool AbreDialogo)
{
    return ItemLote(CODFIL, SEQUEN, FILFOR, CODFOR, NOMCLI, ULTNOM, FILMAT, CODMAT, NUMLOT, CODCOR, CODTAM, FLGPON,
                    AbreDialogo);
}

// The same search for callers that have no use for FLGPON; the value goes into a local and is
// dropped.
bool TfrmAchaLot::LocalizaLoteItem(QString& CODFIL, QString& SEQUEN, QString& FILFOR, QString& CODFOR,
                                   QString& NOMCLI, QString& ULTNOM, QString& FILMAT, QString& CODMAT, QString& NUMLOT,
                                   QString& CODCOR, QString& CODTAM, bool AbreDialogo)
{
    QString flgpon;
    return ItemLote(CODFIL, SEQUEN, FILFOR, CODFOR, NOMCLI, ULTNOM, FILMAT, CODMAT, NUMLOT, CODCOR, CODTAM, flgpon,
                    AbreDialogo);
}
