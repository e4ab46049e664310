/*
 * Looks up a disease or a medicine, either by checking a typed code without a window or by
 * searching descriptions in a modal dialog. The shared base class runs the search and the choice,
 * while the two derived forms supply the SQL, the test for empty filters and the copying of the
 * row. A result leaves through four globals, written by GuardaEscolha from the query's current
 * row. Validation and dialog use the same query of the data module, so one replaces what the other
 * had loaded.
 */
#include "ZVFLCCID.h"

#include "ZVCGrade.h"
#include "ZVDLCCID.h"
#include "ZVUDataSet.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// These keep their last values when a lookup fails or is cancelled, so callers must look at the
// returned result before reading them.
QString CodigoCid;
QString DescricaoCid;
int CodigoDroga = 0;
QString DescricaoDroga;

Tfrmlccid* frmlccid = nullptr;
Tfrmlcdro* frmlcdro = nullptr;

// The destructor sets the pointer back to null, so a call after the form was destroyed builds a
// new one.
Tfrmlccid* CriaFrmlccid()
{
    if (!frmlccid)
        frmlccid = new Tfrmlccid(nullptr, CriaDmlccid());
    return frmlccid;
}

Tfrmlcdro* CriaFrmlcdro()
{
    if (!frmlcdro)
        frmlcdro = new Tfrmlcdro(nullptr, CriaDmlcdro());
    return frmlcdro;
}

static TRegistraCriacaoInicial s_cid(324, "frmlccid", [](QObject*) -> QObject* { return CriaFrmlccid(); });
static TRegistraCriacaoInicial s_dro(324, "frmlcdro", [](QObject*) -> QObject* { return CriaFrmlcdro(); });

// ------------------------------------------------------------------ shared

TfrmLcDescricao::TfrmLcDescricao(QWidget* pai, TZQuery* consulta, const QString& tituloGrupo)
    : TfrmAchaBase(pai)
    , m_consulta(consulta)
{
    resize(560, 380);
    pnFiltros->setFixedWidth(225);
    btOK->setText(QStringLiteral("    O&K"));
    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGroupBox(tituloGrupo, pnFiltros);
    auto* lg = new QGridLayout(g);
    edInicia = CriaEditPesquisa(g, QStringLiteral("edInicia"), 30, true);
    edContem = CriaEditPesquisa(g, QStringLiteral("edContem"), 30, true);
    lg->addWidget(new QLabel(QStringLiteral("Inicia com"), g), 0, 0);
    lg->addWidget(edInicia, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Contém"), g), 1, 0);
    lg->addWidget(edContem, 1, 1);
    lp->addWidget(g);
    lp->addStretch();
    Grade()->setObjectName(QStringLiteral("gd"));
    // Ties the grid to the same query that btPesquisarClick opens and the derived MontaSql fills.
    DefineConsulta(consulta);
}

void TfrmLcDescricao::FormShow()
{
    edInicia->setFocus();
}

// Runs the search: refuses it without a condition, builds the SQL, opens the query and moves to
// the grid. When nothing is found the query is closed again and the grid stays disabled, so a
// following OK cancels the dialog.
void TfrmLcDescricao::btPesquisarClick()
{
    // The text being typed is taken.
    focusNextChild();
    // Comes after the focus change, so the test sees the text as the field leaves it.
    if (SemCondicao()) {
        MostraMensagemSimples(QStringLiteral("Selecione pelo menos uma condição!"));
        return;
    }
    MontaSql();
    Grade()->setEnabled(false);
    m_consulta->Open();
    if (m_consulta->IsEmpty()) {
        m_consulta->Close();
        MostraMensagemSimples(QStringLiteral("Nenhum registro satisfaz a condição de pesquisa"));
        return;
    }
    Grade()->setEnabled(true);
    Grade()->setFocus();
    // A row that is already current is kept; otherwise the first one is chosen, so that OK has a
    // row to take.
    if (Grade()->model() && !Grade()->currentIndex().isValid())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
}

void TfrmLcDescricao::GradeDuploClique()
{
    if (!m_consulta->Active() || m_consulta->IsEmpty())
        return;
    // The globals have to be filled before accept, because the caller reads them as soon as Exibe
    // returns.
    GuardaEscolha();
    accept();
}

bool TfrmLcDescricao::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        bool naGrade = false;
        // Key events may arrive at a child of the grid, such as its viewport or a cell editor, so
        // the parents are climbed until the grid is met.
        for (QObject* o = objeto; o && !naGrade; o = o->parent())
            naGrade = o == Grade();
        if (naGrade && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            if (btOK->isEnabled())
                btOKClick();
            // Enter is consumed even while OK is disabled, so it goes no further than this filter.
            return true;
        }
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}

void TfrmLcDescricao::btOKClick()
{
    if (!m_consulta->Active() || m_consulta->IsEmpty()) {
        reject();
        return;
    }
    GradeDuploClique();
}

// ------------------------------------------------------------------ diseases

Tfrmlccid::Tfrmlccid(QWidget* pai, Tdmlccid* modulo)
    : TfrmLcDescricao(pai, (modulo ? modulo : CriaDmlccid())->qrDinPes, QStringLiteral("Doenças"))
    , dm(modulo ? modulo : CriaDmlccid())
{
    // The base constructor runs before dm is set, so the module is chosen once for the base and
    // once for dm. Both must yield the same module, or the grid would show a query other than the
    // one MontaSql fills.
    setObjectName(QStringLiteral("frmlccid"));
    setWindowTitle(QStringLiteral("Pesquisa Doenças"));
    btPesquisar->setToolTip(QStringLiteral("Localiza doenças conforme os dados informados. Via teclado use F4."));
    btOK->setToolTip(QStringLiteral("Escolhe a doença. Via teclado use F12"));
    Grade()->SetSelected({QStringLiteral("CODCID\t8\tCódigo\tT"), QStringLiteral("DESCID\t30\tDoença\tT")});
}

Tfrmlccid::~Tfrmlccid()
{
    if (frmlccid == this)
        frmlccid = nullptr;
}

// Must use the same trimmed test as MontaSql; if the two differed, a search could pass here and
// read the whole table without a filter.
bool Tfrmlccid::SemCondicao() const { return edInicia->text().trimmed().isEmpty() && edContem->text().trimmed().isEmpty(); }

void Tfrmlccid::MontaSql()
{
    TSqlAdd sql(dm->qrDinPes);
    sql.AdicionaLinha(QStringLiteral("select *"));
    sql.AdicionaLinha(QStringLiteral("  from TV_CID"));
    // An always-true condition lets either filter begin with "and", whether or not the other is
    // present. With "GRI" and "AVI" typed, the search asks for like 'GRI%' and like '%AVI%'
    // together.
    sql.AdicionaLinha(QStringLiteral(" where 1=1"));
    sql.AdicionaFormatoSql(QStringLiteral("   and upper(descid) like '%s' "), !edInicia->text().trimmed().isEmpty(),
                           {edInicia->text() + QStringLiteral("%")});
    sql.AdicionaFormatoSql(QStringLiteral("   and upper(descid) like '%s' "), !edContem->text().trimmed().isEmpty(),
                           {QStringLiteral("%") + edContem->text() + QStringLiteral("%")});
}

void Tfrmlccid::GuardaEscolha()
{
    CodigoCid = dm->qrDinPes->FieldByName(QStringLiteral("CODCID")).AsString();
    DescricaoCid = dm->qrDinPes->FieldByName(QStringLiteral("DESCID")).AsString();
}

bool Tfrmlccid::ValidaCid(const QString& codigo)
{
    TZQuery* q = dm->qrDinPes;
    q->Close();
    TSqlAdd sql(q);
    sql.AdicionaLinha(QStringLiteral("select *"));
    sql.AdicionaLinha(QStringLiteral("  from TV_CID"));
    sql.AdicionaFormatoSql(QStringLiteral(" where CODCID='%s'"), true, {codigo});
    q->Open();
    const bool achou = !q->IsEmpty();
    // The row is copied while the query is still open; after Close its fields could no longer be
    // read.
    if (achou)
        GuardaEscolha();
    q->Close();
    return achou;
}

// ------------------------------------------------------------------ medicines

Tfrmlcdro::Tfrmlcdro(QWidget* pai, Tdmlcdro* modulo)
    : TfrmLcDescricao(pai, (modulo ? modulo : CriaDmlcdro())->qrPes, QStringLiteral("Remédio"))
    , dm(modulo ? modulo : CriaDmlcdro())
{
    setObjectName(QStringLiteral("frmlcdro"));
    setWindowTitle(QStringLiteral("Pesquisa Remédios"));
    btPesquisar->setToolTip(QStringLiteral("Localiza remédios conforme os dados informados. Via teclado use F4."));
    btOK->setToolTip(QStringLiteral("Escolhe o remédio. Via teclado use F12"));
    Grade()->SetSelected({QStringLiteral("CODDRO\t8\tCódigo\tT"), QStringLiteral("DESDRO\t30\tRemédio\tT")});
}

Tfrmlcdro::~Tfrmlcdro()
{
    if (frmlcdro == this)
        frmlcdro = nullptr;
}

// A single blank counts as a condition here, and MontaSql, which does not trim either, then
// searches for it.
bool Tfrmlcdro::SemCondicao() const { return edInicia->text().isEmpty() && edContem->text().isEmpty(); }

void Tfrmlcdro::MontaSql()
{
    TSqlAdd sql(dm->qrPes);
    sql.AdicionaLinha(QStringLiteral("select * from TV_DRO "));
    sql.AdicionaLinha(QStringLiteral(" where 1 = 1"));
    sql.AdicionaFormatoSql(QStringLiteral("   and upper(desdro) like '%s' "), !edInicia->text().isEmpty(),
                           {edInicia->text() + QStringLiteral("%")});
    sql.AdicionaFormatoSql(QStringLiteral("   and upper(desdro) like '%s' "), !edContem->text().isEmpty(),
                           {QStringLiteral("%") + edContem->text() + QStringLiteral("%")});
}

void Tfrmlcdro::GuardaEscolha()
{
    CodigoDroga = int(dm->qrPes->FieldByName(QStringLiteral("CODDRO")).AsInteger());
    DescricaoDroga = dm->qrPes->FieldByName(QStringLiteral("DESDRO")).AsString();
}

// Uses the dialog's own query, so rows from an earlier search are gone afterwards, also when the
// code is refused. "12" and " 12 " reach the server, while "12a" and an empty text answer false
// without a query.
bool Tfrmlcdro::ValidaDroga(const QString& codigo)
{
    TZQuery* q = dm->qrPes;
    q->Close();
    // The column is a number: a text that is not one names no medicine (the server would
    // refuse the comparison).
    bool numero = false;
    codigo.trimmed().toLongLong(&numero);
    if (!numero) {
        // The query is already closed; emptying its text also drops the previous search.
        q->SQL().Clear();
        return false;
    }
    TSqlAdd sql(q);
    sql.AdicionaFormatoSql(QStringLiteral("select * from TV_DRO where CODDRO='%s'"), true, {codigo});
    q->Open();
    const bool achou = !q->IsEmpty();
    if (achou)
        GuardaEscolha();
    q->Close();
    return achou;
}
