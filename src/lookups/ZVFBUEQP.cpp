/*
 * Finds a customer's equipment and returns its branch and sequence. LocalizaEquipamento is the way
 * in: it first tries the pair it was given and shows the dialog when that does not exist. The
 * customer fields and the optional type from the tree are gathered by MontaSql into dm->qr_buseqp,
 * the query that also serves the direct lookup, the grid and the notes. The choice is held as the
 * base form's chosen key, which is cleared before a lookup, on showing and after a new search;
 * done() turns it into the dialog's result.
 */
#include "ZVFBUEQP.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDBUEQP.h"
#include "ZVDDOMIN.h"
#include "ZVFDUMMY.h"
#include "ZVFLCPAR.h"
#include "ZVUDataHora.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVUPesquisaComum.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSQLAD.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmBusEqui* frmBusEqui = nullptr;

// Creates the form on first use and returns the same one afterwards. It has no parent widget to
// delete it; its destructor resets the global, so a later call builds a new form.
TfrmBusEqui* CriaFrmBusEqui()
{
    if (!frmBusEqui)
        frmBusEqui = new TfrmBusEqui(nullptr, CriaDmBusEqui());
    return frmBusEqui;
}

// Goes through CriaFrmBusEqui, so a form already built by an earlier call is reused instead of
// duplicated.
static TRegistraCriacaoInicial s_registro(325, "frmBusEqui", [](QObject*) -> QObject* { return CriaFrmBusEqui(); });

namespace {
// Both values sit in column 0 of each tree item: CarregaFilhos joins them into the parent key and
// MontaSql reads them as the type filter.
constexpr int PapelFilial = Qt::UserRole;
constexpr int PapelSequencia = Qt::UserRole + 1;
// Deeper than this the tree must be looping back on itself.
constexpr int ProfundidadeMaxima = 64;
} // namespace

TfrmBusEqui::TfrmBusEqui(QWidget* pai, TdmBusEqui* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmBusEqui())
{
    setObjectName(QStringLiteral("frmBusEqui"));
    setWindowTitle(QStringLiteral("Busca Equipamento"));
    resize(760, 480);
    // The order matters: LocalizaEquipamento reads the branch at position 0 and the sequence at
    // position 1 of the chosen key.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    btPesquisar->setObjectName(QStringLiteral("bt_pesquisar"));
    btPesquisar->setToolTip(QStringLiteral("Localiza Equipamentos. Via teclado use F4."));
    btOK->setObjectName(QStringLiteral("bt_ok"));
    btOK->setToolTip(QStringLiteral("Seleciona Equipamento. Via teclado use F12."));
    pnFiltros->setFixedWidth(217);

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* gCli = new QGroupBox(QStringLiteral("Cliente:"), pnFiltros);
    auto* lc = new QGridLayout(gCli);
    cb_filcli = new QComboBox(gCli);
    cb_filcli->setObjectName(QStringLiteral("cb_filcli"));
    ed_codcli = CriaEditPesquisa(gCli, QStringLiteral("ed_codcli"), 6);
    auto* btCli = new QToolButton(gCli);
    btCli->setObjectName(QStringLiteral("bt_codcli"));
    btCli->setText(QStringLiteral("..."));
    // Neither Tab nor a click gives this button the focus, so pressing it does not take the focus
    // from ed_codcli, which would run ed_codcliExit a second time.
    btCli->setFocusPolicy(Qt::NoFocus);
    ed_nomcli = CriaEditPesquisa(gCli, QStringLiteral("ed_nomcli"));
    ed_nomcli->setReadOnly(true);
    ed_nomcli->setFocusPolicy(Qt::NoFocus);
    lc->addWidget(new QLabel(QStringLiteral("Filial:"), gCli), 0, 0);
    lc->addWidget(cb_filcli, 0, 1, 1, 2);
    lc->addWidget(new QLabel(QStringLiteral("Código:"), gCli), 1, 0);
    lc->addWidget(ed_codcli, 1, 1);
    lc->addWidget(btCli, 1, 2);
    lc->addWidget(ed_nomcli, 2, 0, 1, 3);
    lp->addWidget(gCli);

    auto* gTipo = new QGroupBox(QStringLiteral("Tipo de Equipamento:"), pnFiltros);
    auto* lt = new QVBoxLayout(gTipo);
    ck_teq = new QCheckBox(gTipo);
    ck_teq->setObjectName(QStringLiteral("ck_teq"));
    cb_equi = new QTreeWidget(gTipo);
    cb_equi->setObjectName(QStringLiteral("cb_equi"));
    cb_equi->setHeaderHidden(true);
    // Set by hand to match the unticked box: toggled fires on a change, not for the initial state.
    cb_equi->setEnabled(false);
    ck_filho = new QCheckBox(QStringLiteral("Buscar Componentes"), gTipo);
    ck_filho->setObjectName(QStringLiteral("ck_filho"));
    ck_filho->setEnabled(false);
    lt->addWidget(ck_teq);
    lt->addWidget(cb_equi, 1);
    lt->addWidget(ck_filho);
    lp->addWidget(gTipo, 1);

    // The result and, below it, the notes of the current equipment.
    Grade()->setObjectName(QStringLiteral("gd_eqp"));
    auto* direita = new QSplitter(Qt::Vertical, Splitter);
    // Moves the grid into the inner splitter, above the notes, so the outer splitter holds filters
    // on one side and this pair on the other.
    direita->addWidget(Grade());
    mmObserv = new QTextEdit(direita);
    mmObserv->setObjectName(QStringLiteral("mmObserv"));
    mmObserv->setReadOnly(true);
    direita->addWidget(mmObserv);
    direita->setStretchFactor(0, 3);
    Splitter->addWidget(direita);
    Splitter->setStretchFactor(1, 1);

    DefineConsulta(dm->qr_buseqp);
    Grade()->SetSelected({QStringLiteral("IMGEQP\t3\t\tT"), QStringLiteral("CODFIL\t3\tFilial\tT"),
                          QStringLiteral("SEQUEN\t10\tCódigo\tT"), QStringLiteral("DESEQP\t20\tDescrição\tT"),
                          QStringLiteral("NUMSER\t20\tNº de Série\tT"), QStringLiteral("DESTIP\t15\tTipo de ~ Equipamento\tT")});
    // A null must be caught because toInt() would turn it into 0, which reads as a picture index;
    // -1 stands for no picture.
    Grade()->DefineColunaFigura(QStringLiteral("IMGEQP"), [](const QVariant& v) { return v.isNull() ? -1 : v.toInt(); });
    VinculaCampo(mmObserv, dm->qr_buseqp, QStringLiteral("OBSERV"));

    connect(ck_teq, &QCheckBox::toggled, this, [this](bool marcado) {
        cb_equi->setEnabled(marcado);
        ck_filho->setEnabled(marcado);
        QPalette p = cb_equi->palette();
        p.setColor(QPalette::Base, marcado ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        cb_equi->setPalette(p);
    });
    // Passing true ignores the code typed so far and goes straight to the partner search.
    connect(btCli, &QToolButton::clicked, this, [this] { ed_codcliExit(true); });
    ed_codcli->installEventFilter(this);
    LimpaChaveEscolhida();
}

TfrmBusEqui::~TfrmBusEqui()
{
    if (frmBusEqui == this)
        frmBusEqui = nullptr;
}

// Both arguments are input and output. On a direct hit they are rewritten with the values as
// stored, and no dialog appears.
bool TfrmBusEqui::LocalizaEquipamento(QString& filial, QString& sequencia)
{
    LimpaChaveEscolhida();
    if (dm->ExisteEquipamento(filial, sequencia)) {
        filial = dm->qr_buseqp->FieldByName(QStringLiteral("CODFIL")).AsString();
        sequencia = dm->qr_buseqp->FieldByName(QStringLiteral("SEQUEN")).AsString();
        return true;
    }
    // Drops the rows of the failed lookup, so the dialog does not open on them.
    dm->qr_buseqp->Close();
    // The dialog's result is not needed, since the chosen key tells whether something was picked.
    // value() gives an empty string for a missing position, so without a choice the caller's two
    // values are replaced by blanks and the answer comes from ValidaEscolha.
    ExibeDialogo();
    filial = ChaveEscolhida().value(0);
    sequencia = ChaveEscolhida().value(1);
    return ValidaEscolha();
}

QString TfrmBusEqui::FilialCliente() const
{
    return cb_filcli->currentIndex() >= 0 ? cb_filcli->currentData().toString() : QString();
}

// The form is reused between showings, so FormShow calls this with false as well, to undo a lock
// left by an earlier showing.
void TfrmBusEqui::TravaCliente(bool travado)
{
    for (QWidget* w : {static_cast<QWidget*>(cb_filcli), static_cast<QWidget*>(ed_codcli)}) {
        w->setEnabled(!travado);
        QPalette p = w->palette();
        p.setColor(QPalette::Base, travado ? palette().color(QPalette::Button) : palette().color(QPalette::ToolTipBase));
        w->setPalette(p);
    }
}

void TfrmBusEqui::FormShow()
{
    PreencheComboDominio(cb_filcli, 31);
    CarregaTipos();
    LimpaChaveEscolhida();
    const QString fil = ObtemFilialParceiroSelecionado();
    const QString cod = ObtemCodigoParceiroSelecionado();
    // A partner selected elsewhere fixes the customer, and the fields are then locked. Both parts
    // are required; with one missing the user starts with empty, editable fields.
    if (!fil.trimmed().isEmpty() && !cod.trimmed().isEmpty()) {
        // A branch not in the list gives index -1 and so no branch; ed_codcliExit then skips the
        // name lookup and opens the partner search.
        cb_filcli->setCurrentIndex(cb_filcli->findData(fil));
        ed_codcli->setText(cod);
        // The name as on leaving the code field (a customer not found opens the partner
        // search).
        ed_nomcli->clear();
        ed_codcliExit();
        TravaCliente(true);
    } else {
        cb_filcli->setCurrentIndex(-1);
        ed_codcli->clear();
        ed_nomcli->clear();
        TravaCliente(false);
    }
}

void TfrmBusEqui::CarregaTipos()
{
    cb_equi->clear();
    // An empty key asks for the types without a parent, which become the roots. The loop below
    // then loads each root's whole branch at once, not on expansion.
    for (const TTipoEquipamento& t : dm->TiposFilhos(QString())) {
        auto* no = new QTreeWidgetItem(cb_equi, QStringList{t.descricao});
        no->setData(0, PapelFilial, t.filial);
        no->setData(0, PapelSequencia, t.sequencia);
        no->setIcon(0, ObtemDummy()->ImgListTipProduto.Icone(t.imagem));
    }
    for (int i = 0; i < cb_equi->topLevelItemCount(); ++i)
        CarregaFilhos(cb_equi->topLevelItem(i), 1);
}

// The parent key is the branch and the sequence joined without a separator. Roots come in with
// depth 1, and a node at depth 64 is given no children, so types that refer to each other in a
// circle yield at most 64 levels instead of endless recursion.
void TfrmBusEqui::CarregaFilhos(QTreeWidgetItem* no, int profundidade)
{
    const QString chave = no->data(0, PapelFilial).toString() + no->data(0, PapelSequencia).toString();
    const QVector<TTipoEquipamento> filhos = profundidade < ProfundidadeMaxima ? dm->TiposFilhos(chave)
                                                                               : QVector<TTipoEquipamento>();
    no->setChildIndicatorPolicy(filhos.isEmpty() ? QTreeWidgetItem::DontShowIndicator : QTreeWidgetItem::ShowIndicator);
    QList<QTreeWidgetItem*> novos;
    for (const TTipoEquipamento& t : filhos) {
        auto* filho = new QTreeWidgetItem(no, QStringList{t.descricao});
        filho->setData(0, PapelFilial, t.filial);
        filho->setData(0, PapelSequencia, t.sequencia);
        filho->setIcon(0, ObtemDummy()->ImgListTipProduto.Icone(t.imagem));
        novos << filho;
    }
    // Descends after the whole level has been added, passing on the depth that ends the recursion.
    for (QTreeWidgetItem* filho : novos)
        CarregaFilhos(filho, profundidade + 1);
}

// Completes the customer from the typed code, or from the partner search when the code or branch
// is blank, the customer is not found, or the button was used.
void TfrmBusEqui::ed_codcliExit(bool pelaBotao)
{
    QString fil = FilialCliente();
    QString cod = pelaBotao ? QString() : ed_codcli->text().trimmed();
    // Codes are matched right-aligned in six places, so "123" becomes "   123". An empty code
    // stays empty and is not turned into six blanks.
    if (!cod.isEmpty())
        cod = PreencheEsquerda(cod, QLatin1Char(' '), 6);
    // Stays false when the lookup is skipped, so a blank branch or code also leads to the partner
    // search.
    bool achou = false;
    if (!fil.trimmed().isEmpty() && !cod.trimmed().isEmpty())
        ed_nomcli->setText(dm->NomeCliente(fil, cod, &achou));
    if (!achou) {
        if (CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
            ed_nomcli->setText(dm->NomeCliente(fil, cod));
    }
    const int i = cb_filcli->findData(fil);
    // A branch missing from the list leaves the current choice as it is, where index -1 would
    // clear it.
    if (i >= 0)
        cb_filcli->setCurrentIndex(i);
    // Writes back the padded code, the form in which MontaSql passes it on untrimmed.
    ed_codcli->setText(cod);
}

void TfrmBusEqui::MontaSql()
{
    TFiltroEquipamento f;
    f.filialCliente = FilialCliente();
    f.codigoCliente = ed_codcli->text();
    QTreeWidgetItem* tipo = cb_equi->currentItem();
    // The tree keeps its current item while disabled, so the tick box has to be tested too;
    // otherwise an unticked type would still filter. The components option counts only together
    // with a type.
    if (tipo && ck_teq->isChecked()) {
        f.filialTipo = tipo->data(0, PapelFilial).toString();
        f.sequenciaTipo = tipo->data(0, PapelSequencia).toString();
        f.componentes = ck_filho->isChecked();
    }
    TSqlAdd sql(dm->qr_buseqp);
    MontaSqlEquipamentos(sql, f);
}

void TfrmBusEqui::btPesquisarClick()
{
    // Both checks add to one text, so the user sees everything missing in a single message and no
    // query is run.
    QString faltas;
    if (FilialCliente().trimmed().isEmpty())
        faltas += QStringLiteral("Informe a Filial do Cliente.\r");
    if (ed_codcli->text().trimmed().isEmpty())
        faltas += QStringLiteral("Informe o Código do Cliente.\r");
    if (!faltas.isEmpty()) {
        MostraMensagem(faltas, QStringLiteral("Aviso"), 1);
        return;
    }
    dm->qr_buseqp->Close();
    MontaSql();
    {
        // Override cursors are stacked, so this one must be removed exactly once on either way
        // out; the catch does so before passing the error on, or the wait cursor would remain.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            dm->qr_buseqp->Open();
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    // Forgets the key picked from the previous result, so closing now cannot return equipment that
    // is no longer listed.
    LimpaChaveEscolhida();
    if (dm->qr_buseqp->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum equipamento satisfaz a condição."), QStringLiteral("Informação"), 2);
        dm->qr_buseqp->Close();
        Grade()->setEnabled(false);
        return;
    }
    Grade()->setEnabled(true);
    Grade()->setFocus();
    // Starts on the first row when the grid has no current one.
    if (Grade()->model() && !Grade()->currentIndex().isValid())
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    // Called directly so that it also runs when the grid already had a valid row and the step
    // above was skipped.
    gd_eqpCellChanged();
}

void TfrmBusEqui::btOKClick()
{
    // Closing decides (FormClose): with a chosen equipment it ends with OK.
    accept();
}

void TfrmBusEqui::FormClose() { SalvaIni(); }

// Qt sends accept() and reject() through here. The requested result is ignored: a valid choice
// ends as Accepted even when the dialog was dismissed, and without one the user is told and the
// result is Rejected. While the form is hidden it ends as Rejected with no message.
void TfrmBusEqui::done(int)
{
    if (!isVisible())
        return TfrmAchaBase::done(QDialog::Rejected);
    if (ValidaEscolha())
        return TfrmAchaBase::done(QDialog::Accepted);
    MostraMensagem(QStringLiteral("Nenhum equipamento foi selecionado."), QStringLiteral("Informação"), 2);
    TfrmAchaBase::done(QDialog::Rejected);
}

bool TfrmBusEqui::eventFilter(QObject* objeto, QEvent* evento)
{
    // Enter in the type tree moves on, as in the customer fields.
    if (evento->type() == QEvent::KeyPress && (objeto == cb_equi || objeto == cb_equi->viewport())) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // The visible and enabled tests keep the customer lookup from starting while the dialog is
    // hidden or after TravaCliente has locked the field.
    if (objeto == ed_codcli && evento->type() == QEvent::FocusOut && isVisible() && ed_codcli->isEnabled()) {
        // The reason separates a real move to another control from a switch to another window or
        // the opening of a popup, for which the lookup must not run.
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        // Leaving the field for another control of the dialog (not for the partner search
        // it opens itself, nor when the dialog closes).
        if (razao == Qt::TabFocusReason || razao == Qt::BacktabFocusReason || razao == Qt::MouseFocusReason
            || razao == Qt::OtherFocusReason)
            ed_codcliExit();
    }
    // The focus event is still passed on after the lookup, so the edit and the base form handle it
    // as usual; Enter in the tree was consumed above.
    return TfrmAchaBase::eventFilter(objeto, evento);
}
