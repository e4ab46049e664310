/*
 * Runs a freight search dialog: filters on the left, the freight documents found on the right and
 * the purchases of the current one beneath them. LocalizaFrete uses it as a plain key lookup,
 * while LocalizaFreteNota brings the identification of a note, hides the filters and searches as
 * soon as the window shows. The two share m_modoNota, which has to be set before the dialog opens
 * because FormShow, Filtro and LinhaAlterada branch on it. Clearing it while the dialog is open is
 * how btNovoClick reports "Novo" to LocalizaFreteNota. VerificaFiltros stores the criteria in
 * m_filtro and MontaSql hands them to the data module, so the check has to run first.
 */
#include "ZVFLCFRE.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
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
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmAchaFre* frmAchaFre = nullptr;

// Builds the window on the first call and returns that same one afterwards. The destructor resets
// the pointer, so a call after destruction builds a new window. It has no Qt parent that would
// delete it.
TfrmAchaFre* CriaFrmAchaFre()
{
    if (!frmAchaFre)
        frmAchaFre = new TfrmAchaFre(nullptr, CriaDmAchaFre());
    return frmAchaFre;
}

static TRegistraCriacaoInicial s_registro(300, "frmAchaFre", [](QObject*) -> QObject* { return CriaFrmAchaFre(); });

namespace {
// Gives the code stored as item data, not the text shown; with no item selected the result is an
// empty string.
QString Codigo(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toString() : QString(); }

// A blank code clears the selection. So does a code absent from the list, because findData then
// returns -1.
void EscolheCodigo(QComboBox* c, const QString& codigo)
{
    c->setCurrentIndex(codigo.trimmed().isEmpty() ? -1 : c->findData(codigo));
}
} // namespace

// The module is settled in the initialiser list because MontaTela already binds the lower grid to
// dm->Compra. Without one from the caller, CriaDmAchaFre supplies it.
TfrmAchaFre::TfrmAchaFre(QWidget* pai, TdmAchaFre* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmAchaFre())
{
    setObjectName(QStringLiteral("frmAchaFre"));
    setWindowTitle(QStringLiteral("Pesquisa Frete"));
    resize(760, 560);
    // The order matters: ExisteChave, LinhaAlterada and both search entries take position 0 as the
    // branch and position 1 as the sequence.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoVazio = QStringLiteral("Nenhum Frete satisfaz a condição");
    TextoNenhumaEscolha = QStringLiteral("Nenhum frete foi selecionada");
    MontaTela();
    Grade()->setObjectName(QStringLiteral("GridItens"));
    DefineConsulta(dm->qrDin_Frete);
    LimpaChaveEscolhida();
}

// Only the shared instance clears the global pointer; destroying another one leaves it valid.
TfrmAchaFre::~TfrmAchaFre()
{
    if (frmAchaFre == this)
        frmAchaFre = nullptr;
}

void TfrmAchaFre::MontaTela()
{
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    pnlBuscaConvencional = new QWidget(pnFiltros);
    pnlBuscaConvencional->setObjectName(QStringLiteral("pnlBuscaConvencional"));
    auto* lb = new QVBoxLayout(pnlBuscaConvencional);
    lb->setContentsMargins(0, 0, 0, 0);

    auto* gPeriodo = new QGroupBox(QStringLiteral("Período"), pnlBuscaConvencional);
    auto* lpe = new QGridLayout(gPeriodo);
    edInicial = CriaData(gPeriodo, QStringLiteral("edInicial"));
    edFinal = CriaData(gPeriodo, QStringLiteral("edFinal"));
    lpe->addWidget(new QLabel(QStringLiteral("Inicial"), gPeriodo), 0, 0);
    lpe->addWidget(edInicial, 0, 1);
    lpe->addWidget(new QLabel(QStringLiteral("Final"), gPeriodo), 1, 0);
    lpe->addWidget(edFinal, 1, 1);
    lb->addWidget(gPeriodo);

    auto* gTra = new QGroupBox(QStringLiteral("Transportadora"), pnlBuscaConvencional);
    auto* lt = new QGridLayout(gTra);
    CheckBoxFor = new QCheckBox(QStringLiteral("Código"), gTra);
    CheckBoxFor->setObjectName(QStringLiteral("CheckBoxFor"));
    edForFil = new QComboBox(gTra);
    edForFil->setObjectName(QStringLiteral("edForFil"));
    ComboDlgFor = new QLineEdit(gTra);
    ComboDlgFor->setObjectName(QStringLiteral("ComboDlgFor"));
    // Same length to which SaiCodigoTransportadora pads the code.
    ComboDlgFor->setMaxLength(6);
    btBuscaFor = new QToolButton(gTra);
    btBuscaFor->setObjectName(QStringLiteral("btBuscaFor"));
    btBuscaFor->setText(QStringLiteral("..."));
    DBNOMFOR = new QLineEdit(gTra);
    DBNOMFOR->setObjectName(QStringLiteral("DBNOMFOR"));
    DBNOMFOR->setReadOnly(true);
    DBNOMFOR->setFocusPolicy(Qt::NoFocus);
    lt->addWidget(CheckBoxFor, 0, 0, 1, 3);
    lt->addWidget(edForFil, 1, 0);
    lt->addWidget(ComboDlgFor, 1, 1);
    lt->addWidget(btBuscaFor, 1, 2);
    lt->addWidget(DBNOMFOR, 2, 0, 1, 3);
    lb->addWidget(gTra);

    auto* gSit = new QGroupBox(QStringLiteral("Situação:"), pnlBuscaConvencional);
    auto* ls = new QVBoxLayout(gSit);
    // Boxes start ticked, so the first search covers the three situations. They are ticked before
    // any signal is connected, hence no handler runs during construction.
    auto caixa = [gSit, ls](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, gSit);
        c->setObjectName(QString::fromLatin1(nome));
        c->setChecked(true);
        ls->addWidget(c);
        return c;
    };
    CheckBoxEnt = caixa("CheckBoxEnt", QStringLiteral("Quitada"));
    CheckBoxAbe = caixa("CheckBoxAbe", QStringLiteral("Em aberto"));
    CheckBoxCan = caixa("CheckBoxCan", QStringLiteral("Devolvida"));
    lb->addWidget(gSit);
    lb->addStretch();
    lp->addWidget(pnlBuscaConvencional);

    lbAviso = new QLabel(QStringLiteral("Tratamento de notas canceladas, selecione a operação desejada !"), pnFiltros);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    lbAviso->setVisible(false);
    lp->addWidget(lbAviso);

    // The carrier box and every status box share one handler.
    for (QCheckBox* c : {CheckBoxFor, CheckBoxEnt, CheckBoxAbe, CheckBoxCan})
        connect(c, &QCheckBox::toggled, this, [this] { AjustaTransportadora(); });
    // toggled fires only on a change, and the carrier box starts unticked, so this call is what
    // puts the carrier fields in their disabled state at first.
    AjustaTransportadora();
    connect(ComboDlgFor, &QLineEdit::editingFinished, this, [this] { SaiCodigoTransportadora(); });
    connect(btBuscaFor, &QToolButton::clicked, this, [this] { BuscaTransportadora(); });

    btNovo = new QToolButton(this);
    btNovo->setObjectName(QStringLiteral("btNovo"));
    btNovo->setText(QStringLiteral("&Novo"));
    btNovo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btNovo->setAutoRaise(true);
    btNovo->setEnabled(false);
    btNovo->setVisible(false);
    BarraBotoes->insertWidget(0, btNovo);
    connect(btNovo, &QToolButton::clicked, this, [this] { btNovoClick(); });

    // The freight documents above, the purchases of the current one below.
    auto* direita = new QSplitter(Qt::Vertical);
    TZGrade* grade = Grade();
    // replaceWidget does not delete the widget it takes out; the grid, fetched beforehand, gets
    // direita as its new parent through addWidget.
    Splitter->replaceWidget(1, direita);
    direita->addWidget(grade);
    GridDetalhes = new TZGrade(direita);
    GridDetalhes->setObjectName(QStringLiteral("GridDetalhes"));
    GridDetalhes->ReadOnly = true;
    GridDetalhes->RowSelect = true;
    GridDetalhes->Editing = false;
    GridDetalhes->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDetalhes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Stays disabled and hidden until LinhaAlterada has a freight document with purchases to show.
    GridDetalhes->setEnabled(false);
    GridDetalhes->setVisible(false);
    direita->addWidget(GridDetalhes);
    Splitter->setStretchFactor(1, 1);
    GridDetalhes->SetDataSet(dm->Compra);
}

// ------------------------------------------------------------------ carrier

void TfrmAchaFre::AjustaTransportadora()
{
    // Unticking only disables and greys the fields: the typed code stays and returns when the box
    // is ticked again. Both palette roles are set because line edits take their background from
    // Base, while a combo box may be drawn from Button, depending on the style.
    const bool marcada = CheckBoxFor->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edForFil, ComboDlgFor}) {
        w->setEnabled(marcada);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, marcada ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        p.setColor(QPalette::Button, marcada ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        w->setPalette(p);
    }
    btBuscaFor->setEnabled(marcada);
}

// A carrier is identified by branch and code together, so with either one blank the query is
// closed and the name emptied. A pair that finds no row also shows an empty name.
void TfrmAchaFre::MostraNomeTransportadora()
{
    const QString filial = Codigo(edForFil), codigo = ComboDlgFor->text();
    if (filial.trimmed().isEmpty() || codigo.trimmed().isEmpty()) {
        dm->Transportadora->Close();
        DBNOMFOR->clear();
        return;
    }
    dm->AbreTransportadora(filial, codigo);
    DBNOMFOR->setText(dm->Transportadora->IsEmpty()
                          ? QString()
                          : dm->Transportadora->FieldByName(QStringLiteral("NOMCLI")).AsString());
}

void TfrmAchaFre::SaiCodigoTransportadora()
{
    if (ComboDlgFor->text().trimmed().isEmpty())
        return;
    QString filial = Codigo(edForFil);
    // The code is padded on the left with spaces to six positions, so "123" becomes three spaces
    // followed by "123".
    QString codigo = PreencheEsquerda(ComboDlgFor->text().trimmed(), QLatin1Char(' '), 6);
    ComboDlgFor->setText(codigo);
    // Both variables go in as typed and come back as found, which is why the combo and the code
    // are written again.
    if (CriaFrmAchaPar()->LocalizaTransportadora(filial, codigo)) {
        EscolheCodigo(edForFil, filial);
        ComboDlgFor->setText(codigo);
        MostraNomeTransportadora();
    }
}

void TfrmAchaFre::BuscaTransportadora()
{
    // Begins with an empty key, ignoring what was typed, whereas SaiCodigoTransportadora starts
    // from the field's content.
    QString filial, codigo;
    if (CriaFrmAchaPar()->LocalizaTransportadora(filial, codigo)) {
        EscolheCodigo(edForFil, filial);
        ComboDlgFor->setText(codigo);
        MostraNomeTransportadora();
    }
}

// ------------------------------------------------------------------ entries

bool TfrmAchaFre::ExisteChave()
{
    // value() yields an empty string when the key list is short, so an incomplete key causes no
    // out-of-range access.
    return dm->ExisteFrete(ChaveRequerida().value(0), ChaveRequerida().value(1));
}

// FormShow calls this outside note mode, so the data of an earlier note does not linger.
void TfrmAchaFre::LimpaNota()
{
    m_filFor.clear();
    m_codFor.clear();
    m_serie.clear();
    m_subserie.clear();
    m_numero.clear();
}

// The arguments are both the key to look for and the result; when the search returns false they
// keep the caller's values.
bool TfrmAchaFre::LocalizaFrete(QString& filial, QString& sequencia)
{
    m_modoNota = false;
    QStringList chave{filial, sequencia};
    if (!Localiza(chave))
        return false;
    filial = chave[0];
    sequencia = chave[1];
    return true;
}

bool TfrmAchaFre::ObtemDadosFrete(const QString& filial, const QString& sequencia, QString& filFor, QString& codFor,
                                  QString& serie, QString& subserie, QString& numero)
{
    // Reads the data without showing the dialog; grid painting is held back during the call and
    // must be switched on again before returning.
    Grade()->setUpdatesEnabled(false);
    const bool r = dm->ObtemDados(filial, sequencia, filFor, codFor, serie, subserie, numero);
    Grade()->setUpdatesEnabled(true);
    return r;
}

// True has two meanings: a filled key is the chosen document, a blank key means "Novo". On cancel
// it returns false and leaves filial and sequencia untouched. The note arguments are only read,
// despite being references.
bool TfrmAchaFre::LocalizaFreteNota(QString& filial, QString& sequencia, QString& filFor, QString& codFor,
                                    QString& serie, QString& subserie, QString& numero, QString& naoUsado)
{
    Q_UNUSED(naoUsado);
    m_modoNota = true;
    m_filFor = filFor;
    m_codFor = codFor;
    m_serie = serie;
    m_subserie = subserie;
    m_numero = numero;
    // Drops the key left by an earlier search, so it cannot pass for this one's choice.
    LimpaChaveEscolhida();
    if (ExibeDialogo() != QDialog::Accepted) {
        m_modoNota = false;
        return false;
    }
    // Still set means the dialog was accepted with a chosen row, since btNovoClick clears the flag
    // before accepting.
    if (m_modoNota) {
        filial = ChaveEscolhida().value(0);
        sequencia = ChaveEscolhida().value(1);
        m_modoNota = false;
    } else {
        // "Novo" ended the dialog: the caller creates the document.
        filial.clear();
        sequencia.clear();
    }
    return true;
}

// ------------------------------------------------------------------ search

TFiltroFrete TfrmAchaFre::Filtro() const
{
    // Branch and code are copied even with the carrier box unticked; the transportadora flag tells
    // whether they count. Series, subseries and number are filled in note mode only and otherwise
    // keep the structure's defaults.
    TFiltroFrete f;
    f.inicial = DataDe(edInicial);
    f.final = DataDe(edFinal);
    f.transportadora = CheckBoxFor->isChecked();
    f.filFor = Codigo(edForFil);
    f.codFor = ComboDlgFor->text();
    f.quitada = CheckBoxEnt->isChecked();
    f.aberta = CheckBoxAbe->isChecked();
    f.devolvida = CheckBoxCan->isChecked();
    if (m_modoNota) {
        f.serie = m_serie;
        f.subserie = m_subserie;
        f.numero = m_numero;
    }
    return f;
}

bool TfrmAchaFre::VerificaFiltros()
{
    // Takes one snapshot of the screen, so the criteria checked here are the ones MontaSql uses.
    // An empty error text means the period was accepted.
    m_filtro = Filtro();
    const QString erro = VerificaPeriodoFrete(m_filtro.inicial, m_filtro.final, QDate::currentDate());
    if (erro.isEmpty())
        return true;
    MostraMensagem(erro, QStringLiteral("Erro"), 0);
    return false;
}

void TfrmAchaFre::MontaSql()
{
    // Purchases of the previous result are closed before the new search, so they never stand under
    // other freight documents. LinhaAlterada enables the grid again.
    dm->Compra->Close();
    GridDetalhes->setEnabled(false);
    dm->MontaPesquisa(m_filtro);
}

void TfrmAchaFre::ConfiguraColunas()
{
    // Each entry holds field, width, title and a closing mark, separated by tabs. FLGEST has a
    // blank title because it is drawn as a picture. NOMCLI appears in both grids, as the carrier
    // above and as the supplier below.
    Grade()->SetSelected({QStringLiteral("FLGEST\t2\t \tT"), QStringLiteral("CODFIL\t4\tFilial\tT"),
                          QStringLiteral("NOMCLI\t44\tTransportadora\tT"), QStringLiteral("ULTNOM\t30\tNome Fantasia\tT"),
                          QStringLiteral("CODSER\t2\tSérie\tT"), QStringLiteral("SUBSER\t3\tSubsérie\tT"),
                          QStringLiteral("NUMNOT\t8\tNº do Conhecimento\tT"), QStringLiteral("DATOPE\t10\tOperação\tT")});
    GridDetalhes->SetSelected({QStringLiteral("FLGEST\t2\t \tT"), QStringLiteral("CODFIL\t4\tFilial\tT"),
                               QStringLiteral("NOMCLI\t44\tFornecedor\tT"), QStringLiteral("ULTNOM\t30\tNome Fantasia\tT"),
                               QStringLiteral("CODSER\t2\tSérie\tT"), QStringLiteral("SUBSER\t3\tSubsérie\tT"),
                               QStringLiteral("NUMNOT\t8\tNº da Nota\tT"), QStringLiteral("DATCMP\t10\tCompra\tT")});
    // Status pictures: freight documents 'Q' settled 50, 'D' returned 9, others 24; the
    // purchases 'D' 9, others 50.
    Grade()->DefineColunaFigura(QStringLiteral("FLGEST"), [](const QVariant& v) {
        const QString s = v.toString();
        return s == QLatin1String("Q") ? 50 : s == QLatin1String("D") ? 9 : 24;
    });
    GridDetalhes->DefineColunaFigura(QStringLiteral("FLGEST"),
                                     [](const QVariant& v) { return v.toString() == QLatin1String("D") ? 9 : 50; });
}

// Keeps the lower grid and "Novo" in step with the current row. The purchases are opened by
// ChaveEscolhida, so that key has to match the row by the time this runs.
void TfrmAchaFre::LinhaAlterada()
{
    TZQuery* q = Consulta();
    if (q->IsEmpty()) {
        dm->Compra->Close();
        GridDetalhes->setVisible(false);
        btNovo->setEnabled(false);
        return;
    }
    dm->AbreCompras(ChaveEscolhida().value(0), ChaveEscolhida().value(1));
    GridDetalhes->setEnabled(true);
    // A freight document without purchases hides the lower grid, leaving the whole height to the
    // upper one.
    GridDetalhes->setVisible(!dm->Compra->IsEmpty());
    // Note mode lasts only while LocalizaFreteNota shows the dialog.
    btNovo->setEnabled(m_modoNota && q->FieldByName(QStringLiteral("FLGEST")).AsString() == QLatin1String("D"));
}

void TfrmAchaFre::btNovoClick()
{
    TZQuery* q = Consulta();
    if (!q || !q->Active() || q->IsEmpty())
        return;
    const TZField& sub = q->FieldByName(QStringLiteral("SUBSER"));
    // A null subseries is passed on as a null variant, not as an empty string, so DocumentoExiste
    // can tell the two apart.
    const QVariant subserie = sub.IsNull() ? QVariant() : QVariant(sub.AsString());
    // If the document already exists, the dialog stays open in note mode and the user can pick
    // another row or cancel.
    if (dm->DocumentoExiste(q->FieldByName(QStringLiteral("FILFOR")).AsString(),
                            q->FieldByName(QStringLiteral("CODFOR")).AsString(),
                            q->FieldByName(QStringLiteral("CODSER")).AsString(), subserie,
                            q->FieldByName(QStringLiteral("NUMNOT")).AsString())) {
        MostraMensagem(QStringLiteral("Este documento já foi reprocessado."), QStringLiteral("Aviso!"), 2);
        return;
    }
    // Must come before accept(): LocalizaFreteNota reads the flag once the dialog ends and,
    // finding it cleared, returns a blank key.
    m_modoNota = false;
    accept();
}

// ------------------------------------------------------------------ show and close

void TfrmAchaFre::FormShow()
{
    DefineDataDe(edInicial, DataInicialPeriodo.date());
    DefineDataDe(edFinal, DataFinalPeriodo.date());
    // The branch is remembered by code and selected again because refilling the combo can change
    // the positions of its items.
    const QString escolhida = Codigo(edForFil);
    PreencheComboDominio(edForFil, 31);
    EscolheCodigo(edForFil, escolhida);
    if (m_modoNota) {
        CheckBoxFor->setChecked(true);
        // The note's carrier replaces the one on screen only when both parts are present.
        if (!m_filFor.trimmed().isEmpty() && !m_codFor.trimmed().isEmpty()) {
            EscolheCodigo(edForFil, m_filFor);
            ComboDlgFor->setText(m_codFor);
        }
        // All three situations are ticked so that a box unticked in an earlier search does not
        // narrow this one.
        CheckBoxEnt->setChecked(true);
        CheckBoxAbe->setChecked(true);
        CheckBoxCan->setChecked(true);
        pnlBuscaConvencional->setVisible(false);
        lbAviso->setVisible(true);
        btPesquisar->setVisible(false);
        btNovo->setVisible(true);
        // Disabled before the search below, not after, because LinhaAlterada may enable it for the
        // row found.
        btNovo->setEnabled(false);
        MostraNomeTransportadora();
        // Comes last, since the search reads the carrier and situation boxes just set.
        btPesquisarClick();
    } else {
        LimpaNota();
        pnlBuscaConvencional->setVisible(true);
        lbAviso->setVisible(false);
        btPesquisar->setVisible(true);
        btNovo->setVisible(false);
        MostraNomeTransportadora();
        CheckBoxFor->setFocus();
    }
}

// Writes the period back to the shared dates, from which the next FormShow starts. Only the day
// changes: an end time of 23:59:59 is kept. An invalid date leaves the stored one as it was.
void TfrmAchaFre::FormClose()
{
    const QDate inicial = DataDe(edInicial), final = DataDe(edFinal);
    if (inicial.isValid())
        DataInicialPeriodo = QDateTime(inicial, DataInicialPeriodo.time());
    if (final.isValid())
        DataFinalPeriodo = QDateTime(final, DataFinalPeriodo.time());
    dm->Compra->Close();
    // The result can be closed here because LocalizaFreteNota takes its answer from
    // ChaveEscolhida, not from the query.
    Consulta()->Close();
    dm->Transportadora->Close();
}
