/*
 * Builds a search screen with two states and moves between them through HabilitaFiltros. In the
 * criteria state the check boxes decide which inputs are open, and btPesquisarClick turns them
 * into a TFiltroBonus for the data module. When AbreHistorico finds rows, the grid, bound to the
 * same query, shows them and the criteria are locked. btCancelarClick closes the query and opens
 * the criteria again, so a new search has to pass through it. Customer fields are filled through
 * SelecionaParceiro, whether the code is typed or picked.
 */
#include "ZVFHIBON.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDHIBON.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"
#include "ZVUTeclasJanela.h"
#include "ZVUTelaControles.h"
#include "zvcFiltroData.h"
#include "zvcItemFiltroData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Built during static initialisation, before main, so the window's name and its factory are handed
// over without other code calling this file. The name is the same text as the objectName set in
// the constructor.
static TRegistraJanela s_registro("frmHistoricoBonus", [](QWidget* pai) -> QWidget* { return new TfrmHistoricoBonus(pai); });

namespace {
QString U(const char* t) { return QString::fromUtf8(t); }
constexpr int IndiceDominioFiliais = 31;
// Each number ties one check box to its inputs: MontaTela writes it in the inputs' "Tag" property
// and the matching click handler passes it to HabilitaControlesTag. An input tagged with another
// number would follow the wrong check box.
enum { TagFilial = 1, TagParceiro = 2, TagSituacao = 3 };
}

// Without a data module from the caller, the window obtains one from CriaDmHistoricoBonus. m_dm
// has to be set before MontaTela runs, because the grid is bound there to m_dm->qrHisBonus.
TfrmHistoricoBonus::TfrmHistoricoBonus(QWidget* pai, TdmHistoricoBonus* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmHistoricoBonus())
{
    setObjectName(QStringLiteral("frmHistoricoBonus"));
    setWindowTitle(U("Histórico de Bônus"));
    MontaTela();
}

TfrmHistoricoBonus::~TfrmHistoricoBonus() = default;

void TfrmHistoricoBonus::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    pnCriterios = new QWidget(this);
    pnCriterios->setObjectName(QStringLiteral("pnCriterios"));
    auto* g = new QGridLayout(pnCriterios);
    const auto tag = [](QWidget* w, int t) { w->setProperty("Tag", t); return w; };
    g->addWidget(new QLabel(U("Condições de Busca"), pnCriterios), 0, 0, 1, 6);
    chFilial = new QCheckBox(pnCriterios);
    chFilial->setObjectName(QStringLiteral("chFilial"));
    cbFilial = new QComboBox(pnCriterios);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    tag(cbFilial, TagFilial);
    g->addWidget(new QLabel(QStringLiteral("Filial"), pnCriterios), 1, 0);
    g->addWidget(chFilial, 1, 1);
    g->addWidget(cbFilial, 1, 2, 1, 4);
    chParceiro = new QCheckBox(U("Código"), pnCriterios);
    chParceiro->setObjectName(QStringLiteral("chParceiro"));
    DBParFil = new QComboBox(pnCriterios);
    DBParFil->setObjectName(QStringLiteral("DBParFil"));
    DBParCod = new QLineEdit(pnCriterios);
    DBParCod->setObjectName(QStringLiteral("DBParCod"));
    // Six is also the width to which DBParCodExit pads the code.
    DBParCod->setMaxLength(6);
    DBParCodBotao = new QToolButton(pnCriterios);
    DBParCodBotao->setObjectName(QStringLiteral("DBParCodBotao"));
    DBParCodBotao->setText(QStringLiteral("..."));
    DBNomCli = new QLineEdit(pnCriterios);
    DBNomCli->setObjectName(QStringLiteral("DBNomCli"));
    DBNomCli->setReadOnly(true);
    DBUltNom = new QLineEdit(pnCriterios);
    DBUltNom->setObjectName(QStringLiteral("DBUltNom"));
    DBUltNom->setReadOnly(true);
    for (QWidget* w : std::initializer_list<QWidget*>{DBParFil, DBParCod, DBParCodBotao})
        tag(w, TagParceiro);
    g->addWidget(new QLabel(QStringLiteral("Parceiro:"), pnCriterios), 2, 0);
    g->addWidget(chParceiro, 2, 1);
    g->addWidget(DBParFil, 2, 2);
    g->addWidget(DBParCod, 2, 3);
    g->addWidget(DBParCodBotao, 2, 4);
    g->addWidget(DBNomCli, 2, 5);
    g->addWidget(DBUltNom, 2, 6);
    fdData = new TzvFiltroData(pnCriterios);
    fdData->setObjectName(QStringLiteral("fdData"));
    // The only date row, so btPesquisarClick reads its two bounds with index 0.
    fdData->AdicionaLinha(U("Operação"), QStringLiteral("BON.DATOPE"));
    fdData->setMaximumHeight(90);
    g->addWidget(new QLabel(QStringLiteral("Data:"), pnCriterios), 3, 0);
    g->addWidget(fdData, 3, 2, 1, 5);
    chSituacao = new QCheckBox(pnCriterios);
    chSituacao->setObjectName(QStringLiteral("chSituacao"));
    cbSituacao = new QComboBox(pnCriterios);
    cbSituacao->setObjectName(QStringLiteral("cbSituacao"));
    // The order matters: btPesquisarClick casts the position in this list to TSituacaoBonus, so
    // the items must stay in the order of that enumeration.
    cbSituacao->addItems({QStringLiteral("Em Aberto"), QStringLiteral("Expirado"), QStringLiteral("Resgatado")});
    // Without this the first item would be selected as soon as the items are added, and the check
    // for a missing situation could not tell that nothing was chosen.
    cbSituacao->setCurrentIndex(-1);
    tag(cbSituacao, TagSituacao);
    g->addWidget(new QLabel(U("Situação"), pnCriterios), 4, 0);
    g->addWidget(chSituacao, 4, 1);
    g->addWidget(cbSituacao, 4, 2, 1, 2);
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), pnCriterios);
    btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    btPesquisar->setToolTip(U("Localizar bônus conforme os dados informados. Via teclado use F4"));
    btCancelar = new QPushButton(QStringLiteral("&Cancela"), pnCriterios);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    btCancelar->setToolTip(QStringLiteral("Cancela a pesquisa. Via teclado use Esc."));
    g->addWidget(btPesquisar, 5, 2);
    g->addWidget(btCancelar, 5, 3);
    raiz->addWidget(pnCriterios);

    grdBonus = new TZGrade(this);
    grdBonus->setObjectName(QStringLiteral("grdBonus"));
    grdBonus->ReadOnly = true;
    grdBonus->AllowInsert = false;
    grdBonus->AllowDelete = false;
    grdBonus->SetSelected({U("CODFIL\t6\tFilial~Bônus\tT"), QStringLiteral("FILCLI\t6\tFilial~Parceiro\tT"),
                           U("CODCLI\t8\tCódigo~Parceiro\tT"), QStringLiteral("NOMCLI\t30\tNome\tT"),
                           QStringLiteral("ULTNOM\t25\tSobrenome\tT"), U("VLRLAN\t12\tBônus\tT"), U("DESSIT\t12\tSituação\tT"),
                           U("DATOPE\t12\tData~Operação\tT"), QStringLiteral("DATRES\t12\tData~Resgate\tT")});
    grdBonus->SetDataSet(m_dm->qrHisBonus);
    raiz->addWidget(grdBonus, 1);

    // The clicked signal comes from the user's action, not from setChecked. Code that changes one
    // of these boxes must therefore call its handler as well, or the inputs keep their old state.
    connect(chFilial, &QCheckBox::clicked, this, [this] { chFilialClick(); });
    connect(chParceiro, &QCheckBox::clicked, this, [this] { chParceiroClick(); });
    connect(chSituacao, &QCheckBox::clicked, this, [this] { chSituacaoClick(); });
    connect(DBParCod, &QLineEdit::editingFinished, this, [this] { DBParCodExit(); });
    connect(DBParCodBotao, &QToolButton::clicked, this, [this] { DBParCodCustomDlg(); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Called when the controls already exist, so that their key presses can pass through
    // eventFilter first.
    PreviaTeclasControles(this);
    resize(1000, 600);
}

// Fills both branch lists on the first show only, so showing the window again keeps what the user
// chose. If FilialAtual is not in a list, findData gives -1 and that list stays without a
// selection.
void TfrmHistoricoBonus::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_mostrado)
        return;
    m_mostrado = true;
    for (QComboBox* c : {cbFilial, DBParFil}) {
        PreencheComboDominio(c, IndiceDominioFiliais);
        c->setCurrentIndex(c->findData(FilialAtual));
    }
    HabilitaFiltros(true);
}

// These three handlers open a group's inputs only while its check box is both enabled and ticked.
// For example, with chFilial unticked, the controls of pnCriterios tagged 1 (cbFilial) are
// disabled.
void TfrmHistoricoBonus::chFilialClick() { HabilitaControlesTag(pnCriterios, TagFilial, chFilial->isEnabled() && chFilial->isChecked()); }
void TfrmHistoricoBonus::chParceiroClick() { HabilitaControlesTag(pnCriterios, TagParceiro, chParceiro->isEnabled() && chParceiro->isChecked()); }
void TfrmHistoricoBonus::chSituacaoClick() { HabilitaControlesTag(pnCriterios, TagSituacao, chSituacao->isEnabled() && chSituacao->isChecked()); }

// Runs when the code field is left. An empty field starts no lookup; otherwise the code is padded
// on the left to six characters, so "123" becomes three spaces and "123", and is looked up in the
// branch selected beside it.
void TfrmHistoricoBonus::DBParCodExit()
{
    const QString codigo = DBParCod->text().trimmed();
    if (codigo.isEmpty())
        return;
    SelecionaParceiro(DBParFil->currentData().toString(), PreencheEsquerda(codigo, QLatin1Char(' '), 6));
}

// Passes neither branch nor code, so whatever was typed before does not narrow the choice.
void TfrmHistoricoBonus::DBParCodCustomDlg() { SelecionaParceiro(QString(), QString()); }

// Shared by the typed code and the button. The parameters are copied because the lookup works on
// variables of its own, and what these hold afterwards is what goes to the fields. If
// LocalizaParceiro returns false, branch, code and names stay as they were.
void TfrmHistoricoBonus::SelecionaParceiro(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    DBParFil->setCurrentIndex(DBParFil->findData(fil));
    DBParCod->setText(cod);
    DBParCod->setModified(false);
    if (m_dm->AbreParceiro(fil, cod)) {
        DBNomCli->setText(m_dm->qrParceiro->FieldByName(QStringLiteral("NOMCLI")).AsString());
        DBUltNom->setText(m_dm->qrParceiro->FieldByName(QStringLiteral("ULTNOM")).AsString());
    }
}

// Checks the criteria, asks for confirmation of a broad search, fills the filter and opens the
// query. Each early return before AbreHistorico leaves the query and the screen untouched.
void TfrmHistoricoBonus::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // Two separate facts: dataMarcada means a bound is ticked, dataComData that a ticked bound
    // also holds a date. The first decides on the slow search question, the second counts as a
    // filled condition.
    bool dataMarcada = false, dataComData = false;
    for (TzvItemFiltroData* b : {fdData->Inferior(0), fdData->Superior(0)}) {
        dataMarcada = dataMarcada || b->Checked();
        dataComData = dataComData || (b->Checked() && b->TemData());
    }
    const QString filial = cbFilial->currentData().toString();
    const QString filPar = DBParFil->currentData().toString();
    const QString codPar = DBParCod->text().trimmed();
    // A ticked box counts as a condition only when its value is present too; the partner needs
    // both branch and code.
    const bool usaFilial = chFilial->isChecked() && !filial.isEmpty();
    const bool usaParceiro = chParceiro->isChecked() && !filPar.isEmpty() && !codPar.isEmpty();
    const bool usaSituacao = chSituacao->isChecked() && !cbSituacao->currentText().isEmpty();
    if (!usaFilial && !usaParceiro && !dataComData && !usaSituacao) {
        MostraMensagem(U("Preencha pelo menos uma das condições para efetuar a pesquisa."), U("Informação"), 2);
        return;
    }
    // Reached when another condition is filled. With a branch chosen and the situation ticked but
    // blank, this message appears; with the blank situation alone, the previous check has already
    // returned.
    if (chSituacao->isChecked() && cbSituacao->currentIndex() < 0) {
        MostraMensagem(U("Informe a Situação!"), QStringLiteral("Erro"), 0);
        return;
    }
    // The question is asked only when neither the partner nor a date bound is ticked, for example
    // for a branch alone. Any answer other than idYes gives up the search.
    if (!chParceiro->isChecked() && !dataMarcada
        && MostraMensagem(U("Esta pesquisa poderá fazer uma busca demorada. Confirma mesmo assim?"), U("Pesquisa Bônus"), 3) != idYes)
        return;
    TFiltroBonus f;
    // MontaCondicoes reports a problem with the dates by an exception. Only the local filter has
    // been touched so far, so the user can correct the dates and search again.
    try {
        fdData->MontaCondicoes(f.condicoesData);
    } catch (const Exception& e) {
        MostraMensagem(e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    f.filial = chFilial->isChecked();
    f.codFilial = filial;
    f.parceiro = chParceiro->isChecked();
    f.filcli = filPar;
    f.codcli = codPar;
    f.situacao = chSituacao->isChecked();
    // With nothing selected the index is -1 and qMax makes it 0, a valid position for the cast.
    // This happens only when the situation is unticked, since a ticked one without a choice was
    // refused above.
    f.codSituacao = static_cast<TSituacaoBonus>(qMax(0, cbSituacao->currentIndex()));
    m_dm->AbreHistorico(f);
    if (m_dm->qrHisBonus->IsEmpty()) {
        MostraMensagem(U("Nenhum registro satisfaz a condição"), QStringLiteral("Erro"), 0);
        // Closes the empty result and leaves the criteria open, with their contents kept for
        // another attempt.
        btCancelarClick();
        return;
    }
    HabilitaFiltros(false);
}

void TfrmHistoricoBonus::btCancelarClick()
{
    m_dm->qrHisBonus->Close();
    HabilitaFiltros(true);
}

// True is the criteria state, false the result state; btCancelar is enabled only in the second.
// DBNomCli and DBUltNom are not in the list, as they are read-only.
void TfrmHistoricoBonus::HabilitaFiltros(bool habilita)
{
    btCancelar->setEnabled(!habilita);
    for (QWidget* w : std::initializer_list<QWidget*>{btPesquisar, chFilial, chParceiro, chSituacao, cbFilial, DBParFil, DBParCod,
                                                      DBParCodBotao, fdData, cbSituacao})
        w->setEnabled(habilita);
    // Must follow the loop, which has just enabled every input: the handlers close again those
    // whose box is unticked. They also test isEnabled on the boxes, so running them first would
    // give the wrong state.
    if (habilita) {
        chFilialClick();
        chParceiroClick();
        chSituacaoClick();
    }
    ColoreCamposObrigatorios(pnCriterios);
}

// F4 counts as handled even when the search button is disabled, so it does not go on to the
// control with the focus.
bool TfrmHistoricoBonus::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    // Esc goes back one step at a time: with a result on screen it returns to the criteria, and
    // the next Esc closes the window.
    case Qt::Key_Escape:
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is left to the grid when the grid has the focus. Elsewhere it moves to the next
        // control, and leaving DBParCod this way triggers its lookup.
        if (qobject_cast<TZGrade*>(focusWidget()))
            return false;
        focusNextChild();
        return true;
    default:
        return false;
    }
}

// A key handled here returns true, which stops it before it reaches the control; other events take
// the normal path.
bool TfrmHistoricoBonus::eventFilter(QObject* o, QEvent* e)
{
    return TeclaPreviaTratada(e, [this](QKeyEvent* k) { return FormKeyDown(k); }) || QWidget::eventFilter(o, e);
}

void TfrmHistoricoBonus::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

// Closes both queries without asking, since nothing can be edited here.
void TfrmHistoricoBonus::closeEvent(QCloseEvent* e)
{
    m_dm->qrHisBonus->Close();
    m_dm->qrParceiro->Close();
    QWidget::closeEvent(e);
}
