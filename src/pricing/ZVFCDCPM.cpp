/*
 * Builds the dialog that assembles new promotions from four lists (products, payment plans, price
 * tables and branches) plus a period, and turns their combinations into rows of the promotions
 * module's working set. The constructor lays out the widgets; showing the dialog opens the lists,
 * then configures the editors and field handlers that depend on them, and done() closes the lists
 * again. Typed or searched references fill product rows, with m_preenchendo keeping those writes
 * from starting another search. OK settles pending edits, checks duplicates and empty lists, and
 * generates the rows before accept() leads to done().
 */
#include "ZVFCDCPM.h"

#include "ZVCGrade.h"
#include "ZVDCDCPM.h"
#include "ZVDDOMIN.h"
#include "ZVFLCGRA.h"
#include "ZVFLCPRO.h"
#include "ZVUDataEmBranco.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVUSessao.h"
#include "ZvdPromo.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Aviso = QStringLiteral("Aviso");
// The minimum date doubles as the blank value: DataCadCpm starts each date here, DataEmBranco
// tests for it and ValorData turns it into a null. A real period date can therefore never be this
// day.
const QDate DataVaziaCadCpm(1899, 12, 30);

template <typename T>
T* NomeiaCadCpm(T* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// Creates a date editor that can look empty. QDateEdit has to hold some date, so the blank state
// is its minimum date, for which Qt displays the special value text. That text is one space
// because Qt treats an empty special text as none and would show 30/12/1899 instead.
QDateEdit* DataCadCpm(QWidget* pai, const char* nome)
{
    auto* d = NomeiaCadCpm(new QDateEdit(pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(DataVaziaCadCpm);
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(DataVaziaCadCpm);
    PermiteDataEmBranco(d);
    // Required-field colour.
    QPalette p = d->palette();
    p.setColor(QPalette::Base, QPalette().color(QPalette::ToolTipBase));
    d->setPalette(p);
    return d;
}

bool DataEmBranco(const QDateEdit* d) { return d->date() == d->minimumDate(); }
// Gives an invalid QVariant for a blank date, so a period end left open is stored as no value and
// not as the minimum date.
QVariant ValorData(const QDateEdit* d) { return DataEmBranco(d) ? QVariant() : QVariant(d->date()); }

// Auto-default is switched off because Qt turns it on for push buttons inside a QDialog, where
// Enter would then press the focused button. Without it the key reaches keyPressEvent, which moves
// the focus on.
QPushButton* BotaoCadCpm(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = NomeiaCadCpm(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    return b;
}

// The value as the field takes it: a day for a date-and-time column is its midnight.
QVariant ValorParaCampo(const TZField& f, const QVariant& v)
{
    // For example, QDate 2024-05-10 going to a QDateTime field becomes 2024-05-10 00:00. Values of
    // other types, and days going to other kinds of field, pass through unchanged.
    if (f.DataType() == QMetaType::QDateTime && v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v;
}

// The rows of a list as name -> value maps, in list order.
QVector<QVariantMap> LinhasCadCpm(TZQuery* q)
{
    QVector<QVariantMap> r;
    for (int l = 0; l < q->RecordCount(); ++l) {
        QVariantMap m;
        for (int c = 0; c < q->FieldCount(); ++c)
            m.insert(q->Fields(c).FieldName().toUpper(), q->ValorLinha(l, c));
        r << m;
    }
    return r;
}

// A field missing from the map gives an empty string, the same as a field without a value.
QString Texto(const QVariantMap& m, const char* campo) { return m.value(QString::fromLatin1(campo)).toString(); }

} // namespace

// Each module passed as null is replaced by one from its Cria function. Both are set before the
// body runs, since MontaTela already binds the grids to m_dm's queries.
TfrmCadCpm::TfrmCadCpm(QWidget* pai, TdmCadCpm* dm, TdmPromocoes* promocoes)
    : QDialog(pai), m_dm(dm ? dm : CriaDmCadCpm()), m_promocoes(promocoes ? promocoes : CriaDmPromocoes())
{
    setObjectName(QStringLiteral("frmCadCpm"));
    setWindowTitle(QStringLiteral("Cadastro de Promoções"));
    MontaTela();
    // Installed after MontaTela because eventFilter compares against pnTopo, GroupBox3 and Panel2
    // and dereferences gdPro, which have no value until the layout is built.
    qApp->installEventFilter(this);
}

TfrmCadCpm::~TfrmCadCpm()
{
    qApp->removeEventFilter(this);
    // Hidden while whole: hiding moves the focus, and a date's leave handling must not run on
    // a half-destroyed dialog.
    hide();
}

// ------------------------------------------------------------------ layout

void TfrmCadCpm::MontaTela()
{
    resize(900, 560);
    auto* principal = new QVBoxLayout(this);
    spDivisor = NomeiaCadCpm(new QSplitter(Qt::Vertical, this), "spDivisor");
    MontaTopo();
    MontaProdutos();
    spDivisor->addWidget(pnTopo);
    spDivisor->addWidget(Panel2);
    spDivisor->setStretchFactor(1, 1);
    principal->addWidget(spDivisor, 1);
    MontaBotoes();
}

namespace {
// A list group: its grid and the "Inclui" and "Exclui" buttons.
QGroupBox* GrupoLista(QWidget* pai, const QString& titulo, const char* nome, TZGrade*& grade, const char* nomeGrade,
                      QPushButton*& inclui, const char* nomeInclui, QPushButton*& exclui, const char* nomeExclui)
{
    auto* g = NomeiaCadCpm(new QGroupBox(titulo, pai), nome);
    auto* l = new QVBoxLayout(g);
    grade = NomeiaCadCpm(new TZGrade(g), nomeGrade);
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    inclui = BotaoCadCpm(g, QStringLiteral("Inclui"), nomeInclui);
    exclui = BotaoCadCpm(g, QStringLiteral("Exclui"), nomeExclui);
    botoes->addWidget(inclui);
    botoes->addWidget(exclui);
    botoes->addStretch();
    l->addLayout(botoes);
    return g;
}
} // namespace

void TfrmCadCpm::MontaTopo()
{
    // The groups are placed by AjustaTopo, side by side over the panel's height.
    pnTopo = NomeiaCadCpm(new QWidget(this), "pnTopo");
    pnTopo->setMinimumHeight(160);
    gbTabelas = GrupoLista(pnTopo, QStringLiteral("Tabelas de Preço"), "gbTabelas", gdTpr, "gdTpr", btInsTpr, "btInsTpr",
                           btExcTpr, "btExcTpr");
    // This limit is also read by AjustaTopo through maximumWidth(), as is the one of gbFiliais
    // below. Changing it here changes the computed positions as well.
    gbTabelas->setMaximumWidth(209);
    gbPlanos = GrupoLista(pnTopo, QStringLiteral("Planos"), "gbPlanos", gdPla, "gdPla", btIncPla, "btIncPla", btExcPla,
                          "btExcPla");
    gbPeriodo = NomeiaCadCpm(new QGroupBox(QStringLiteral("Período"), pnTopo), "gbPeriodo");
    auto* lp = new QVBoxLayout(gbPeriodo);
    dtDatIni = DataCadCpm(gbPeriodo, "dtDatIni");
    dtDatFim = DataCadCpm(gbPeriodo, "dtDatFim");
    lp->addWidget(new QLabel(QStringLiteral("Data Inicial:"), gbPeriodo));
    lp->addWidget(dtDatIni);
    lp->addWidget(new QLabel(QStringLiteral("Data Final:"), gbPeriodo));
    lp->addWidget(dtDatFim);
    lp->addStretch();
    gbFiliais = GrupoLista(pnTopo, QStringLiteral("Filiais"), "gbFiliais", gdFil, "gdFil", bt_IncluirFiliais,
                           "bt_IncluirFiliais", bt_ExcluirFiliais, "bt_ExcluirFiliais");
    gbFiliais->setMaximumWidth(209);

    gdTpr->SetDataSet(m_dm->qrTpr);
    // An entry holds the field name, a width, a heading and a flag, separated by tabs. The
    // products grid uses the same form, with '~' inside some headings where AtualizaReplicar later
    // puts a space.
    gdTpr->SetSelected({QStringLiteral("DESPRE\t22\tTabela\tF")});
    gdPla->SetDataSet(m_dm->qrPla);
    gdPla->SetSelected({QStringLiteral("APEPGT\t22\tPlano\tF")});
    gdFil->SetDataSet(m_dm->qrFil);
    gdFil->SetSelected({QStringLiteral("CODFIL\t19\tFilial\tF")});
    connect(btInsTpr, &QPushButton::clicked, this, &TfrmCadCpm::btInsTprClick);
    connect(btExcTpr, &QPushButton::clicked, this, &TfrmCadCpm::btExcTprClick);
    connect(btIncPla, &QPushButton::clicked, this, &TfrmCadCpm::btIncPlaClick);
    connect(btExcPla, &QPushButton::clicked, this, &TfrmCadCpm::btExcPlaClick);
    connect(bt_IncluirFiliais, &QPushButton::clicked, this, &TfrmCadCpm::bt_IncluirFiliaisClick);
    connect(bt_ExcluirFiliais, &QPushButton::clicked, this, &TfrmCadCpm::bt_ExcluirFiliaisClick);
    for (QDateEdit* d : {dtDatIni, dtDatFim}) {
        // Both signals are needed so that the products area follows the dates however they change:
        // dateChanged covers the calendar and setDate, editingFinished the moment the field is
        // left or Enter is pressed.
        connect(d, &QDateEdit::editingFinished, this, &TfrmCadCpm::HabilitaProdutos);
        connect(d, &QDateEdit::dateChanged, this, &TfrmCadCpm::HabilitaProdutos);
    }
}

void TfrmCadCpm::MontaProdutos()
{
    Panel2 = NomeiaCadCpm(new QWidget(this), "Panel2");
    auto* lp = new QVBoxLayout(Panel2);
    lp->setContentsMargins(0, 0, 0, 0);
    GroupBox3 = NomeiaCadCpm(new QGroupBox(QStringLiteral("Produtos"), Panel2), "GroupBox3");
    lp->addWidget(GroupBox3);
    auto* l = new QVBoxLayout(GroupBox3);
    gdPro = NomeiaCadCpm(new TZGrade(GroupBox3), "gdPro");
    l->addWidget(gdPro, 1);
    auto* botoes = new QHBoxLayout;
    btIncPro = BotaoCadCpm(GroupBox3, QStringLiteral("Inclui"), "btIncPro");
    btExcPro = BotaoCadCpm(GroupBox3, QStringLiteral("Exclui"), "btExcPro");
    bt_Replicar = NomeiaCadCpm(new QToolButton(GroupBox3), "bt_Replicar");
    bt_Replicar->setText(QStringLiteral("Replicar"));
    bt_Replicar->setPopupMode(QToolButton::MenuButtonPopup);
    pm_Replicar = NomeiaCadCpm(new QMenu(bt_Replicar), "pm_Replicar");
    mi_ReplicarTodos = pm_Replicar->addAction(QStringLiteral("Replicar para todos"));
    mi_ReplicarTodos->setObjectName(QStringLiteral("mi_ReplicarTodos"));
    mi_ReplicarMarcados = pm_Replicar->addAction(QStringLiteral("Replicar para marcados"));
    mi_ReplicarMarcados->setObjectName(QStringLiteral("mi_ReplicarMarcados"));
    bt_Replicar->setMenu(pm_Replicar);
    bt_Replicar->setEnabled(false);
    for (QWidget* w : {(QWidget*)btIncPro, (QWidget*)btExcPro, (QWidget*)bt_Replicar})
        botoes->addWidget(w);
    botoes->addStretch();
    l->addLayout(botoes);
    connect(btIncPro, &QPushButton::clicked, this, &TfrmCadCpm::btIncProClick);
    connect(btExcPro, &QPushButton::clicked, this, &TfrmCadCpm::btExcProClick);
    // Pressing the button itself replicates to the marked rows only, like the second menu entry.
    // Replicating to the whole list takes an explicit choice in the menu.
    connect(bt_Replicar, &QToolButton::clicked, this, [this] { bt_ReplicarClick(false); });
    connect(mi_ReplicarTodos, &QAction::triggered, this, [this] { bt_ReplicarClick(true); });
    connect(mi_ReplicarMarcados, &QAction::triggered, this, [this] { bt_ReplicarClick(false); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, &TfrmCadCpm::AtualizaReplicar);
    // Called last because it connects the grid's selection to AtualizaReplicar, which uses
    // bt_Replicar and both menu actions.
    ConfiguraGradeProdutos();
}

void TfrmCadCpm::ConfiguraGradeProdutos()
{
    gdPro->SetDataSet(m_dm->qrPro);
    gdPro->SetSelected({QStringLiteral("VIRTUAL\t6\tReplicar\tF"), QStringLiteral("REFBAS\t15\tReferência Básica\tF"),
                        QStringLiteral("REFPRO\t16\tReferência\tF"), QStringLiteral("NOMPRO\t25\tProduto\tT"),
                        QStringLiteral("PRECOP\t10\tPreço\tF"), QStringLiteral("QTDCPM\t10\tQuantidade~Disponível\tF"),
                        QStringLiteral("QTDMIN\t10\tQuantidade~Mínima\tF"), QStringLiteral("DATINI\t10\tData Inicial\tF"),
                        QStringLiteral("DATFIM\t10\tData Final\tF")});
    gdPro->SetColunasFixas(1);
    // VIRTUAL is the mark column. bt_ReplicarClick reads it as text and takes "T" as marked.
    gdPro->DefineColunaMarca(QStringLiteral("VIRTUAL"));
    // The reference editors: the button searches (the cell's own leave handling kept out
    // of it); a typed reference is taken when the cell is left.
    TZEditorColuna referencia;
    referencia.tipo = TZEditorColuna::ecReticencias;
    // The column is read before the editor closes, while the clicked cell is still the current
    // one. The search then waits for a zero timer, so that it starts after this click handler has
    // returned and the editor it came from is no longer in use.
    referencia.aoClicar = [this](TZGrade& g) {
        const bool base = g.CampoSelecionado().compare(QLatin1String("REFBAS"), Qt::CaseInsensitive) == 0;
        if (QWidget* editor = g.indexWidget(g.currentIndex()))
            emit g.itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        QTimer::singleShot(0, this, [this, base] { base ? IncluiProdutosBase(QString()) : IncluiProdutos(QString()); });
    };
    gdPro->DefineEditorColuna(QStringLiteral("REFBAS"), referencia);
    gdPro->DefineEditorColuna(QStringLiteral("REFPRO"), referencia);
    // The price takes 2 decimals and the quantities 4, the same figures showEvent gives to the
    // fields. The two places must change together, or the editor and the field would disagree on
    // precision.
    for (const auto& [campo, casas] : {std::pair{"PRECOP", 2}, std::pair{"QTDCPM", 4}, std::pair{"QTDMIN", 4}}) {
        TZEditorColuna numero;
        numero.tipo = TZEditorColuna::ecNumero;
        numero.decimais = casas;
        gdPro->DefineEditorColuna(QString::fromLatin1(campo), numero);
    }
    TZEditorColuna data;
    data.tipo = TZEditorColuna::ecData;
    gdPro->DefineEditorColuna(QStringLiteral("DATINI"), data);
    gdPro->DefineEditorColuna(QStringLiteral("DATFIM"), data);
    // Paints the product name and the mark column in the button colour to set them apart from the
    // cells meant for typing. The text is forced to black whatever colour was set before.
    gdPro->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const bool fixa = campo.compare(QLatin1String("NOMPRO"), Qt::CaseInsensitive) == 0
                          || campo.compare(QLatin1String("VIRTUAL"), Qt::CaseInsensitive) == 0;
        a.fundo = QPalette().color(fixa ? QPalette::Button : QPalette::Base);
        a.texto = Qt::black;
    };
    // A Qt view gets a new selection model whenever a model is set on it, so this connection holds
    // only for the selection model present now and has to come after SetDataSet.
    connect(gdPro->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmCadCpm::AtualizaReplicar);
}

void TfrmCadCpm::MontaBotoes()
{
    auto* rodape = new QHBoxLayout;
    btDesfaz = BotaoCadCpm(this, QStringLiteral("&Cancelar"), "btDesfaz");
    btOK = BotaoCadCpm(this, QStringLiteral("O&K"), "btOK");
    rodape->addStretch();
    rodape->addWidget(btDesfaz);
    rodape->addWidget(btOK);
    // The cast relies on MontaTela having installed a QVBoxLayout on the dialog before calling
    // MontaBotoes.
    static_cast<QVBoxLayout*>(layout())->addLayout(rodape);
    connect(btDesfaz, &QPushButton::clicked, this, &TfrmCadCpm::btDesfazClick);
    connect(btOK, &QPushButton::clicked, this, &TfrmCadCpm::btOKClick);
}

// Whenever the top panel is resized, the table and the plan groups each get half its width
// less 3 pixels (the table group no more than 209); the period follows them and the branch
// group (no more than 209) takes what is left at the right.
void TfrmCadCpm::AjustaTopo()
{
    // Worked example: at 880 pixels, half is 437, the tables take 209 and the plans 437, leaving
    // 234. If the period's hint is 120, the branches get the smaller of 209 and 114, so 114, and
    // the period keeps 120. The qMax calls stop a narrow panel from producing negative widths.
    const int largura = pnTopo->width(), altura = pnTopo->height();
    const int metade = qMax(0, largura / 2 - 3);
    const int tabelas = qMin(metade, gbTabelas->maximumWidth());
    const int resto = qMax(0, largura - tabelas - metade);
    const int filiais = qMin(gbFiliais->maximumWidth(), qMax(0, resto - gbPeriodo->sizeHint().width()));
    gbTabelas->setGeometry(0, 0, tabelas, altura);
    gbPlanos->setGeometry(tabelas, 0, metade, altura);
    gbPeriodo->setGeometry(tabelas + metade, 0, resto - filiais, altura);
    gbFiliais->setGeometry(largura - filiais, 0, filiais, altura);
}

// ------------------------------------------------------------------ show and close

void TfrmCadCpm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // The lists must be open first: ConfiguraEditoresListas reads the rows of the combo queries,
    // and the code after it looks up fields of qrPro.
    m_dm->AbreListas();
    ConfiguraEditoresListas();
    ConfiguraCampoNumerico(&m_dm->qrPro->FieldByName(QStringLiteral("PRECOP")), 12, 2, false, 0);
    ConfiguraCampoNumerico(&m_dm->qrPro->FieldByName(QStringLiteral("QTDCPM")), 12, 4, false, 0);
    ConfiguraCampoNumerico(&m_dm->qrPro->FieldByName(QStringLiteral("QTDMIN")), 12, 4, false, 0);
    // Builds the change handler for both reference fields; base selects which inclusion method
    // runs. m_preenchendo is tested at the moment of the change, so the writes made by
    // PreencheProduto are ignored and only references coming from elsewhere are looked up. The
    // trimmed text is captured by value because the field may hold something else when the timer
    // fires.
    const auto referencia = [this](bool base) {
        return [this, base](TZField& f) {
            const QString texto = f.AsString().trimmed();
            if (m_preenchendo || texto.isEmpty())
                return;
            // Taken once the cell has closed: the rows may change under the grid.
            QTimer::singleShot(0, this, [this, base, texto] { base ? IncluiProdutosBase(texto) : IncluiProdutos(texto); });
        };
    };
    m_dm->qrPro->FieldByName(QStringLiteral("REFPRO")).OnChange = referencia(false);
    m_dm->qrPro->FieldByName(QStringLiteral("REFBAS")).OnChange = referencia(true);
    HabilitaProdutos();
    AjustaTopo();
}

// The plan and table editors list the combo lists; choosing one fills the row's key. The
// branch editor lists the branches and may be cleared.
void TfrmCadCpm::ConfiguraEditoresListas()
{
    // Copies the names out of the query while it is open, so the editor's entries are a snapshot
    // taken at this showing of the dialog.
    const auto lista = [](TZQuery* q, const char* campo) {
        TZEditorColuna e;
        e.tipo = TZEditorColuna::ecLista;
        for (int l = 0; l < q->RecordCount(); ++l)
            e.itens << q->ValorLinha(l, q->IndiceCampo(QString::fromLatin1(campo))).toString();
        return e;
    };
    gdPla->DefineEditorColuna(QStringLiteral("APEPGT"), lista(m_dm->qrComboPla, "APEPGT"));
    gdTpr->DefineEditorColuna(QStringLiteral("DESPRE"), lista(m_dm->qrComboTpr, "DESPRE"));
    // A temporary combo serves only to have PreencheComboDominio load the branches. Its texts and
    // data are copied into the parallel lists itens and valores, which must stay the same length.
    // The blank pair put first is what allows a branch to be cleared.
    QComboBox filiais;
    PreencheComboDominio(&filiais, 31);
    TZEditorColuna filial;
    filial.tipo = TZEditorColuna::ecLista;
    filial.itens << QString();
    filial.valores << QString();
    for (int i = 0; i < filiais.count(); ++i) {
        filial.itens << filiais.itemText(i);
        filial.valores << filiais.itemData(i).toString();
    }
    gdFil->DefineEditorColuna(QStringLiteral("CODFIL"), filial);

    // cbPlanosCloseUp / cbTabelasCloseUp: the chosen entry's key.
    m_dm->qrPla->FieldByName(QStringLiteral("APEPGT")).OnChange = [this](TZField& f) {
        TZQuery* c = m_dm->qrComboPla;
        const QVariantList chave{f.Value()};
        for (const char* campo : {"FILPGT", "CODPGT"})
            m_dm->qrPla->FieldByName(QString::fromLatin1(campo))
                .SetValue(c->Lookup({QStringLiteral("APEPGT")}, chave, QString::fromLatin1(campo)));
    };
    // Same idea for the price table, but the names differ: the combo list's CODFIL goes into the
    // row's FILPRE. GeraProduto uses FILPRE and CODPRE to find the product's price.
    m_dm->qrTpr->FieldByName(QStringLiteral("DESPRE")).OnChange = [this](TZField& f) {
        TZQuery* c = m_dm->qrComboTpr;
        const QVariantList chave{f.Value()};
        m_dm->qrTpr->FieldByName(QStringLiteral("FILPRE")).SetValue(c->Lookup({QStringLiteral("DESPRE")}, chave, QStringLiteral("CODFIL")));
        m_dm->qrTpr->FieldByName(QStringLiteral("CODPRE")).SetValue(c->Lookup({QStringLiteral("DESPRE")}, chave, QStringLiteral("CODPRE")));
    };
}

// QDialog passes accept() and reject() through here, and closing a visible dialog rejects it, so
// this is the one place that closes the lists. Code that needs their rows has to run before
// accept().
void TfrmCadCpm::done(int resultado)
{
    m_dm->FechaListas();
    QDialog::done(resultado);
}

void TfrmCadCpm::btDesfazClick() { reject(); }

// ------------------------------------------------------------------ events

// The dialog watches the application's events (the editors of its grids come and go): the
// top panel's resizes, clicks on the products area, the grid's clicks and the keys.
bool TfrmCadCpm::eventFilter(QObject* objeto, QEvent* evento)
{
    const QEvent::Type tipo = evento->type();
    if (objeto == pnTopo && tipo == QEvent::Resize)
        AjustaTopo();
    else if ((objeto == GroupBox3 || objeto == Panel2) && tipo == QEvent::MouseButtonPress) {
        // A click on the disabled area reaches the group first, then the panel: asked once.
        if (DataEmBranco(dtDatIni) || DataEmBranco(dtDatFim)) {
            MostraMensagemSimples(QStringLiteral("Favor preencher o período da promoção !"));
            return true;
        }
    } else if (objeto == gdPro->viewport() && tipo == QEvent::MouseButtonPress) {
        // Deferred so that the grid handles the click first; the Replicar button is then updated
        // for the newly selected column and not for the previous one.
        QTimer::singleShot(0, this, &TfrmCadCpm::AtualizaReplicar);
    } else if (tipo == QEvent::KeyPress && isVisible()) {
        return ReferenciaDigitada(objeto, evento);
    }
    return QDialog::eventFilter(objeto, evento);
}

// Enter in an empty reference editor acts as its button.
bool TfrmCadCpm::ReferenciaDigitada(QObject* objeto, QEvent* evento)
{
    auto* k = static_cast<QKeyEvent*>(evento);
    auto* texto = qobject_cast<QLineEdit*>(objeto);
    // The checks narrow an application-wide key press to a blank line edit named "texto" inside
    // the products grid. A filled editor returns false and keeps its normal handling, where the
    // change of the field triggers the lookup.
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || !texto
        || texto->objectName() != QLatin1String("texto") || !gdPro->isAncestorOf(texto) || !texto->text().trimmed().isEmpty())
        return false;
    const QString campo = gdPro->CampoSelecionado().toUpper();
    if (campo != QLatin1String("REFPRO") && campo != QLatin1String("REFBAS"))
        return false;
    // The line edit sits inside the cell's editor widget, so it is the parent that has to be
    // closed. As with the button, the search waits for a zero timer because the key event is still
    // being delivered to this editor.
    emit gdPro->itemDelegate()->closeEditor(texto->parentWidget(), QAbstractItemDelegate::NoHint);
    const bool base = campo == QLatin1String("REFBAS");
    QTimer::singleShot(0, this, [this, base] { base ? IncluiProdutosBase(QString()) : IncluiProdutos(QString()); });
    return true;
}

void TfrmCadCpm::keyPressEvent(QKeyEvent* e)
{
    // The guard refreshes the Replicar button on each way out of this method, the early returns
    // included.
    const auto volta = qScopeGuard([this] { AtualizaReplicar(); });
    switch (e->key()) {
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    case Qt::Key_F12:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* foco = QApplication::focusWidget();
        // Walks up from the focused widget because a cell editor is a descendant of its grid, not
        // the grid itself. Inside a grid Enter does nothing more here; elsewhere it moves the
        // focus forward like Tab.
        for (QWidget* w = foco; w; w = w->parentWidget())
            if (qobject_cast<TZGrade*>(w))
                return;
        focusNextChild();
        return;
    }
    default:
        QDialog::keyPressEvent(e);
    }
}

// The products can be edited only when both dates are filled; their order is not checked here but
// in PerguntasPeriodo. While GroupBox3 is disabled, eventFilter answers clicks on it by asking for
// the period.
void TfrmCadCpm::HabilitaProdutos()
{
    const bool periodo = !DataEmBranco(dtDatIni) && !DataEmBranco(dtDatFim);
    GroupBox3->setEnabled(periodo);
    gdPro->setEnabled(periodo);
    QPalette p = gdPro->palette();
    p.setColor(QPalette::Base, QPalette().color(periodo ? QPalette::Base : QPalette::Button));
    gdPro->setPalette(p);
}

// ------------------------------------------------------------------ lists

void TfrmCadCpm::Inclui(TZQuery* lista, TZGrade* grade)
{
    // A pending edit of the current row is settled before the new row is started, so that Append
    // begins from the browse state.
    lista->CheckBrowseMode();
    lista->Append();
    grade->setFocus();
}

void TfrmCadCpm::Exclui(TZQuery* lista, const QString& pergunta)
{
    if (!lista->Active() || lista->IsEmpty())
        return;
    if (MostraMensagem(pergunta, QStringLiteral("Confirmação"), 3) != idYes)
        return;
    // A row still being inserted is not yet part of the list, so it is cancelled. Deleting is for
    // rows already posted.
    if (lista->State() == TZDataSetState::dsInsert)
        lista->Cancel();
    else
        lista->Delete();
}

void TfrmCadCpm::btIncProClick() { Inclui(m_dm->qrPro, gdPro); }
void TfrmCadCpm::btIncPlaClick() { Inclui(m_dm->qrPla, gdPla); }
void TfrmCadCpm::btInsTprClick() { Inclui(m_dm->qrTpr, gdTpr); }
void TfrmCadCpm::bt_IncluirFiliaisClick() { Inclui(m_dm->qrFil, gdFil); }
void TfrmCadCpm::btExcProClick() { Exclui(m_dm->qrPro, QStringLiteral("Deseja remover o produto?")); }
void TfrmCadCpm::btExcPlaClick() { Exclui(m_dm->qrPla, QStringLiteral("Deseja remover o plano?")); }
void TfrmCadCpm::btExcTprClick() { Exclui(m_dm->qrTpr, QStringLiteral("Deseja remover a tabela de preços?")); }
void TfrmCadCpm::bt_ExcluirFiliaisClick() { Exclui(m_dm->qrFil, QStringLiteral("Deseja remover a filial?")); }

// ------------------------------------------------------------------ products

// The period questions; false stops the inclusion.
bool TfrmCadCpm::PerguntasPeriodo()
{
    if (DataEmBranco(dtDatIni)
        && MostraMensagem(QStringLiteral("É interessante que se informe a data inicial da promoção. Deseja informar?"), Aviso, 3)
               == idYes) {
        dtDatIni->setFocus();
        return false;
    }
    if (DataEmBranco(dtDatFim)
        && MostraMensagem(QStringLiteral("É interessante que se informe a data final da promoção. Deseja informar?"), Aviso, 3)
               == idYes) {
        dtDatFim->setFocus();
        return false;
    }
    if (!DataEmBranco(dtDatIni) && !DataEmBranco(dtDatFim) && dtDatFim->date() < dtDatIni->date()) {
        MostraMensagem(QStringLiteral("Data inicial deve ser inferior ou igual a data final."), Aviso, 2);
        dtDatFim->setFocus();
        return false;
    }
    return true;
}

// Fills the array in the order PRECOP, QTDCPM, QTDMIN, which PreencheProduto reads back as
// positions 0, 1 and 2. Without a row to read from, the three values are zero.
void TfrmCadCpm::GuardaValores(QVariant valores[3]) const
{
    TZQuery* q = m_dm->qrPro;
    // The dsInsert test counts a row just added by "Inclui" as a row, even where the list still
    // reports itself empty, so a price typed before the reference is kept.
    const bool linha = q->Active() && (!q->IsEmpty() || q->State() == TZDataSetState::dsInsert);
    int i = 0;
    for (const char* c : {"PRECOP", "QTDCPM", "QTDMIN"})
        valores[i++] = linha ? q->FieldByName(QString::fromLatin1(c)).Value() : QVariant(0);
}

// The current product row (appended when the list has none) filled with the item, the kept
// price and quantities and the period, and posted.
void TfrmCadCpm::PreencheProduto(const TItemGradeCadCpm& item, const QVariant valores[3])
{
    TZQuery* q = m_dm->qrPro;
    // From the browse state the current row is reopened for editing, which overwrites the product
    // it held; an empty list gets its first row. If the row is already being inserted or edited,
    // the values go straight into it.
    if (q->State() == TZDataSetState::dsBrowse) {
        if (q->IsEmpty())
            q->Append();
        else
            q->Edit();
    }
    // Writing REFPRO and REFBAS fires the change handlers set in showEvent. Callers must hold
    // m_preenchendo true meanwhile, or filling a row would schedule another inclusion.
    const auto poe = [q](const char* campo, const QVariant& v) { q->FieldByName(QString::fromLatin1(campo)).SetValue(v); };
    poe("REFPRO", item.refpro);
    poe("REFBAS", item.refbas);
    poe("NOMPRO", item.nompro);
    poe("FILMAT", item.filmat);
    poe("CODMAT", item.codmat);
    poe("CODCOR", item.codcor);
    poe("CODTAM", item.codtam);
    poe("DESMAT", item.desmat);
    poe("ESPMAT", item.espmat);
    poe("ITEDIV", item.itediv);
    poe("ITESUB", item.itesub);
    poe("PRECOV", item.precov);
    poe("PRECOP", valores[0]);
    poe("QTDCPM", valores[1]);
    poe("QTDMIN", valores[2]);
    poe("DATINI", ValorData(dtDatIni));
    poe("DATFIM", ValorData(dtDatFim));
    q->Post();
}

// Before each item after the first, a new row.
void TfrmCadCpm::NovaLinhaProduto(bool& primeira)
{
    if (!primeira)
        m_dm->qrPro->Append();
    primeira = false;
}

void TfrmCadCpm::IncluiProdutos(const QString& referencia)
{
    if (!PerguntasPeriodo())
        return;
    m_preenchendo = true;
    const auto volta = qScopeGuard([this] { m_preenchendo = false; });
    QStringList referencias;
    // A typed reference that gives items is used directly. An empty or unknown one opens the
    // search, and cancelling that leaves the rows as they are.
    if (!referencia.isEmpty() && !m_dm->ItensReferencia(referencia).isEmpty())
        referencias << referencia;
    else if (!CriaFrmAchaGra()->SelecionaGrades(referencias))
        return;
    QVariant valores[3];
    // Read once before the loop, so the price and quantities of the row that was current are
    // repeated on each reference chosen.
    GuardaValores(valores);
    bool primeira = true;
    for (const QString& r : referencias) {
        const QVector<TItemGradeCadCpm> itens = m_dm->ItensReferencia(r);
        if (itens.isEmpty())
            continue;
        NovaLinhaProduto(primeira);
        PreencheProduto(itens.first(), valores);
    }
}

// A known base reference adds one row for each of its items, all with the price and quantities of
// the current row. Otherwise the search opens, and each base chosen there adds a single row, from
// the first of its items.
void TfrmCadCpm::IncluiProdutosBase(const QString& referenciaBase)
{
    if (!PerguntasPeriodo())
        return;
    m_preenchendo = true;
    const auto volta = qScopeGuard([this] { m_preenchendo = false; });
    const QVector<TItemGradeCadCpm> itens =
        referenciaBase.isEmpty() ? QVector<TItemGradeCadCpm>() : m_dm->ItensReferenciaBase(referenciaBase);
    QVariant valores[3];
    bool primeira = true;
    if (!itens.isEmpty()) {
        GuardaValores(valores);
        for (const TItemGradeCadCpm& item : itens) {
            NovaLinhaProduto(primeira);
            PreencheProduto(item, valores);
        }
        return;
    }
    QStringList bases;
    if (!CriaFrmAchaPro()->SelecionaProdutos(bases))
        return;
    for (const QString& b : bases) {
        const QVector<TItemGradeCadCpm> daBase = m_dm->ItensReferenciaBase(b);
        if (daBase.isEmpty())
            continue;
        NovaLinhaProduto(primeira);
        // Each base reference takes the values of the row it fills.
        GuardaValores(valores);
        PreencheProduto(daBase.first(), valores);
    }
}

// ------------------------------------------------------------------ replicate

void TfrmCadCpm::AtualizaReplicar()
{
    const QString campo = gdPro->CampoSelecionado().toUpper();
    const TZColunaGrade* coluna = nullptr;
    for (const TZColunaGrade& c : gdPro->Colunas())
        if (c.campo.compare(campo, Qt::CaseInsensitive) == 0)
            coluna = &c;
    const bool pode = coluna && !coluna->somenteLeitura
                      && (campo == QLatin1String("PRECOP") || campo == QLatin1String("QTDCPM") || campo == QLatin1String("QTDMIN"));
    bt_Replicar->setEnabled(pode);
    if (!pode)
        return;
    const QString titulo = QString(coluna->titulo).replace(QLatin1Char('~'), QLatin1Char(' '));
    mi_ReplicarTodos->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para todos"));
    mi_ReplicarMarcados->setText(QStringLiteral("Replicar '") + titulo + QStringLiteral("' para marcados"));
}

void TfrmCadCpm::bt_ReplicarClick(bool todos)
{
    TZQuery* q = m_dm->qrPro;
    TZField* f = q->Active() ? q->FindField(gdPro->CampoSelecionado()) : nullptr;
    if (!f || q->IsEmpty())
        return;
    const int tipo = f->DataType();
    if (!f->Numerico() && !f->EhData() && tipo != QMetaType::QString && tipo != QMetaType::Bool) {
        MostraMensagem(QStringLiteral("Este tipo de dado não pode ser replicado"), Aviso, 1);
        return;
    }
    q->CheckBrowseMode();
    // The field object follows the current record, so the value has to be copied before the loop
    // moves to other rows.
    const QVariant valor = f->Value();
    const int atual = q->RecNo();
    const int marca = q->IndiceCampo(QStringLiteral("VIRTUAL"));
    q->DisableControls();
    // Returns to the row the user was on and only then lets the grid redraw, so the moves made by
    // the loop stay invisible.
    const auto volta = qScopeGuard([q, atual] {
        q->SetRecNo(atual);
        q->EnableControls();
    });
    for (int l = 0; l < q->RecordCount(); ++l) {
        if (!todos && q->ValorLinha(l, marca).toString() != QLatin1String("T"))
            continue;
        // ValorLinha counts rows from 0 and SetRecNo from 1, hence the added one.
        q->SetRecNo(l + 1);
        q->Edit();
        f->SetValue(valor);
        q->Post();
    }
}

// ------------------------------------------------------------------ generation

bool TfrmCadCpm::ExisteDuplicidade()
{
    struct Lista {
        TZQuery* q;
        const char* campo;
        const char* nome;
        QString antes, depois;
    };
    const Lista listas[] = {
        {m_dm->qrPla, "APEPGT", "APEPGT", QStringLiteral("O plano "), QStringLiteral(" está duplicado.")},
        {m_dm->qrTpr, "DESPRE", "DESPRE", QStringLiteral("A tabela "), QStringLiteral(" está duplicada.")},
        {m_dm->qrPro, "REFPRO", "NOMPRO", QStringLiteral("O produto "), QStringLiteral(" está duplicado.")},
        {m_dm->qrFil, "CODFIL", "CODFIL", QStringLiteral("A filial "), QStringLiteral(" está duplicada.")},
    };
    bool existe = false;
    for (const Lista& lista : listas) {
        const int c = lista.q->IndiceCampo(QString::fromLatin1(lista.campo));
        const int n = lista.q->IndiceCampo(QString::fromLatin1(lista.nome));
        QStringList vistos;
        for (int l = 0; l < lista.q->RecordCount(); ++l) {
            const QString valor = lista.q->ValorLinha(l, c).toString();
            if (vistos.contains(valor)) {
                MostraMensagem(lista.antes + lista.q->ValorLinha(l, n).toString() + lista.depois, Aviso, 1);
                existe = true;
                break;
            }
            vistos << valor;
        }
    }
    return existe;
}

void TfrmCadCpm::btOKClick()
{
    // Moving the focus away makes an open cell editor give up its value, and processing events
    // lets work already queued run, such as a reference lookup waiting on its zero timer.
    // CheckBrowseMode then settles the rows, so the checks below see what was typed.
    btOK->setFocus();
    QApplication::processEvents();
    for (TZQuery* q : {m_dm->qrPro, m_dm->qrPla, m_dm->qrTpr, m_dm->qrFil})
        q->CheckBrowseMode();
    if (ExisteDuplicidade())
        return;
    const std::pair<TZQuery*, QString> vazias[] = {{m_dm->qrPro, QStringLiteral("Informe ao menos um produto.")},
                                                   {m_dm->qrPla, QStringLiteral("Informe ao menos um plano.")},
                                                   {m_dm->qrTpr, QStringLiteral("Informe ao menos uma tabela de preços")}};
    for (const auto& [lista, mensagem] : vazias)
        if (lista->IsEmpty()) {
            MostraMensagem(mensagem, QStringLiteral("Erro"), 0);
            return;
        }
    // No branch: one empty branch, for promotions valid in every branch.
    if (m_dm->qrFil->IsEmpty()) {
        m_dm->qrFil->Append();
        m_dm->qrFil->FieldByName(QStringLiteral("CODFIL")).Clear();
        m_dm->qrFil->Post();
    }
    TZQuery* const congeladas[] = {m_dm->qrPro, m_dm->qrPla, m_dm->qrTpr, m_dm->qrFil, m_promocoes->quPromocoes};
    for (TZQuery* q : congeladas)
        q->DisableControls();
    {
        // The guard lives in an inner block so that the controls are enabled again before
        // accept(), which closes the lists through done().
        const auto volta = qScopeGuard([&congeladas] {
            for (TZQuery* q : congeladas)
                q->EnableControls();
        });
        // The index advances only when the product was kept. If row 1 of rows 0 to 2 is removed,
        // the old row 2 becomes row 1, and an unconditional step would skip it.
        for (int linha = 0; linha < m_dm->qrPro->RecordCount();)
            if (!GeraProduto(linha))
                ++linha;
    }
    accept();
}

// The rows of one product (row `linha` of the list); true when the user removed it.
bool TfrmCadCpm::GeraProduto(int linha)
{
    TZQuery* pro = m_dm->qrPro;
    const QVariantMap produto = LinhasCadCpm(pro).value(linha);
    const QVector<QVariantMap> planos = LinhasCadCpm(m_dm->qrPla);
    const QVector<QVariantMap> tabelas = LinhasCadCpm(m_dm->qrTpr);
    const QVector<QVariantMap> filiais = LinhasCadCpm(m_dm->qrFil);
    for (const QVariantMap& plano : planos) {
        for (const QVariantMap& tabela : tabelas) {
            QVariant precov;
            const QString seqpre = m_dm->ObtemSequenciaPreco(Texto(produto, "FILMAT"), Texto(produto, "CODMAT"),
                                                             produto.value(QStringLiteral("CODCOR")),
                                                             produto.value(QStringLiteral("CODTAM")), Texto(tabela, "FILPRE"),
                                                             tabela.value(QStringLiteral("CODPRE")), &precov);
            if (seqpre.trimmed().isEmpty()) {
                const QString pergunta = QStringLiteral("Produto ") + Texto(produto, "NOMPRO")
                                         + QStringLiteral("com preço não cadastrado na tabela ") + Texto(tabela, "DESPRE")
                                         + QStringLiteral(". Deseja removê-lo?");
                if (MostraMensagem(pergunta, Aviso, 3) == idYes) {
                    // linha counts from 0 and SetRecNo from 1. After the deletion the method must
                    // leave at once and return true, which tells btOKClick to look at the same
                    // index again.
                    pro->SetRecNo(linha + 1);
                    pro->Delete();
                    return true;
                }
                break;  // this plan's remaining tables are skipped
            }
            // The normal price shown beside the promotion is the item's price in this table.
            QVariantMap comPreco = produto;
            comPreco.insert(QStringLiteral("PRECOV"), precov);
            for (const QVariantMap& filial : filiais)
                AcrescentaPromocao(comPreco, tabela, seqpre, plano, filial.value(QStringLiteral("CODFIL")));
        }
    }
    return false;
}

// One promotion row appended to the working set. The item columns the promotions window
// keeps read-only are written here and made read-only again.
void TfrmCadCpm::AcrescentaPromocao(const QVariantMap& produto, const QVariantMap& tabela, const QString& seqpre,
                                    const QVariantMap& plano, const QVariant& filial)
{
    TZQuery* q = m_promocoes->quPromocoes;
    // Pairs each target column with its source. Some names differ: the product's end date DATFIM
    // goes into DATVAL, and the branch goes into FILPRO, without a value when the promotion is
    // valid in every branch. The user and the current branch come from the session.
    QList<std::pair<const char*, QVariant>> valores{
        {"FILCPM", FilialAtual}, {"CODUSU", CodigoUsuario}, {"FILUSU", FilialUsuario}, {"APEUSU", ApelidoUsuario},
        {"FILPRE", tabela.value(QStringLiteral("FILPRE"))}, {"SEQPRE", seqpre},
        {"DESPRE", tabela.value(QStringLiteral("DESPRE"))}, {"FILPGT", plano.value(QStringLiteral("FILPGT"))},
        {"CODPGT", plano.value(QStringLiteral("CODPGT"))}, {"APEPGT", plano.value(QStringLiteral("APEPGT"))},
        {"PRECOV", produto.value(QStringLiteral("PRECOV"))}, {"PRECOP", produto.value(QStringLiteral("PRECOP"))},
        {"QTDCPM", produto.value(QStringLiteral("QTDCPM"))}, {"QTDMIN", produto.value(QStringLiteral("QTDMIN"))},
        {"DATVAL", produto.value(QStringLiteral("DATFIM"))}, {"DATINI", produto.value(QStringLiteral("DATINI"))},
        {"DESMAT", produto.value(QStringLiteral("DESMAT"))}, {"ESPMAT", produto.value(QStringLiteral("ESPMAT"))},
        {"ITEDIV", produto.value(QStringLiteral("ITEDIV"))}, {"ITESUB", produto.value(QStringLiteral("ITESUB"))},
        {"REFPRO", produto.value(QStringLiteral("REFPRO"))}, {"REFBAS", produto.value(QStringLiteral("REFBAS"))},
        {"FILMAT", produto.value(QStringLiteral("FILMAT"))}, {"CODMAT", produto.value(QStringLiteral("CODMAT"))},
        {"CODCOR", produto.value(QStringLiteral("CODCOR"))}, {"CODTAM", produto.value(QStringLiteral("CODTAM"))},
        {"FILPRO", filial}};
    // The table's own key, for the checks of the save.
    if (q->FindField(QStringLiteral("TPRFIL")) && q->FindField(QStringLiteral("TPRCOD")))
        valores << std::pair<const char*, QVariant>{"TPRFIL", tabela.value(QStringLiteral("FILPRE"))}
                << std::pair<const char*, QVariant>{"TPRCOD", tabela.value(QStringLiteral("CODPRE"))};
    // Remembers each field's own ReadOnly setting, so that columns which were writable before stay
    // writable afterwards. The guard below restores them once the row has been posted.
    QVector<std::pair<TZField*, bool>> travados;
    for (const auto& [nome, v] : valores) {
        TZField& f = q->FieldByName(QString::fromLatin1(nome));
        travados.push_back({&f, f.ReadOnly});
        f.ReadOnly = false;
    }
    const auto volta = qScopeGuard([&travados] {
        for (const auto& [f, somenteLeitura] : travados)
            f->ReadOnly = somenteLeitura;
    });
    q->Append();
    for (const auto& [nome, v] : valores) {
        TZField& f = q->FieldByName(QString::fromLatin1(nome));
        // The period is held as plain days in the product list, so ValorParaCampo turns it into
        // midnight where the target column holds date and time.
        f.SetValue(ValorParaCampo(f, v));
    }
    q->Post();
}
