/*
 * Provides the account search dialog and the function through which dialogs are shown. The search
 * button collects the filters into a TFiltroContas and passes it to the data module, whose
 * qr_DinCtas feeds the grid; confirming sets Confirmado and accepts the dialog. ExibeDialogoPlano
 * normally runs a dialog modally, but when a routine has been set by DefineRoteiroDialogosPlano it
 * shows the dialog and lets that routine drive it.
 */
#include "ZVFACHACTA.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDPLCTS.h"
#include "ZVUDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Held inside the function so that it exists on first use, whatever the order of static
// initialisation. While it is empty, dialogs run normally.
TRoteiroDialogoPlano& Roteiro()
{
    static TRoteiroDialogoPlano r;
    return r;
}
QString S(const char* t) { return QString::fromUtf8(t); }

// Each item shows its text and carries its code as item data, which Codigo reads back. The list
// starts with nothing chosen.
QComboBox* Lista(QWidget* pai, const char* nome, const QList<QPair<const char*, const char*>>& itens)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    for (const auto& i : itens)
        c->addItem(QString::fromUtf8(i.first), QString::fromLatin1(i.second));
    c->setCurrentIndex(-1);
    return c;
}

// Empty when the box is not ticked, and also when it is ticked with nothing chosen.
QString Codigo(const QCheckBox* caixa, const QComboBox* lista)
{
    return caixa->isChecked() && lista->currentIndex() >= 0 ? lista->currentData().toString() : QString();
}
} // namespace

// Replaces the routine for all later dialogs; an empty one brings back the modal behaviour.
void DefineRoteiroDialogosPlano(TRoteiroDialogoPlano roteiro) { Roteiro() = std::move(roteiro); }

int ExibeDialogoPlano(QDialog& dialogo)
{
    if (!Roteiro())
        return dialogo.exec();
    // Set first so that a result left from an earlier showing of the same dialog is not returned
    // when the routine makes no choice.
    dialogo.setResult(QDialog::Rejected);
    dialogo.show();
    dialogo.activateWindow();
    QApplication::setActiveWindow(&dialogo);
    Roteiro()(dialogo);
    // A routine that returns with the dialog still open counts as a cancel, and the dialog does
    // not stay on screen.
    if (dialogo.isVisible())
        dialogo.reject();
    return dialogo.result();
}

// Without a data module the one from CriaDmPlanoCtas is used. The list of uses is created empty
// here and filled in showEvent.
TfrmAchaConta::TfrmAchaConta(QWidget* pai, TdmPlanoCtas* dm) : QDialog(pai), m_dm(dm ? dm : CriaDmPlanoCtas())
{
    setObjectName(QStringLiteral("frmAchaConta"));
    setWindowTitle(QStringLiteral("Pesquisa de Contas"));
    setMinimumWidth(632);
    auto* filtros = new QWidget(this);
    filtros->setFixedWidth(257);
    auto* lf = new QVBoxLayout(filtros);
    auto* descricao = new QGroupBox(S("Descrição"), filtros);
    auto* ld = new QGridLayout(descricao);
    edIniciaCom = new QLineEdit(descricao);
    edIniciaCom->setObjectName(QStringLiteral("edIniciaCom"));
    edContem = new QLineEdit(descricao);
    edContem->setObjectName(QStringLiteral("edContem"));
    ld->addWidget(new QLabel(QStringLiteral("Inicia com"), descricao), 0, 0);
    ld->addWidget(edIniciaCom, 0, 1);
    ld->addWidget(new QLabel(S("Contém"), descricao), 1, 0);
    ld->addWidget(edContem, 1, 1);
    lf->addWidget(descricao);

    auto* outros = new QGroupBox(QStringLiteral("Outros filtros"), filtros);
    auto* lo = new QVBoxLayout(outros);
    ckTipo = new QCheckBox(QStringLiteral("Tipo de Conta"), outros);
    cbTipo = Lista(outros, "cbTipo", {{"Gerencial", "G"}, {"Numerária", "N"}, {"Transferência", "M"}});
    ckAplicabilidade = new QCheckBox(QStringLiteral("Aplicabilidade da Conta"), outros);
    cbAplicabilidade = Lista(outros, "cbAplicabilidade",
                             {{"Aplicação", "A"}, {"Banco", "B"}, {"Caixa", "C"}, {"Diferença", "D"}, {"Gerencial", "G"},
                              {"Não Definido", "N"}});
    ckUso = new QCheckBox(QStringLiteral("Uso da Conta"), outros);
    cbUso = Lista(outros, "cbUso", {});
    ckNivel = new QCheckBox(QStringLiteral("Nivel de criticidade"), outros);
    cbNivel = Lista(outros, "cbNivel", {{"Baixa", "0"}, {"Média", "1"}, {"Alta", "2"}});
    ckCodExt = new QCheckBox(S("Código Externo"), outros);
    edCodExt = new QLineEdit(outros);
    edCodExt->setObjectName(QStringLiteral("edCodExt"));
    // Each tick box governs the control beside it. A new filter added here gets its layout and
    // enabling from the loop, but btPesquisarClick must also read it.
    const QList<QPair<QCheckBox*, QWidget*>> pares{{ckTipo, cbTipo}, {ckAplicabilidade, cbAplicabilidade}, {ckUso, cbUso},
                                                   {ckNivel, cbNivel}, {ckCodExt, edCodExt}};
    for (const auto& p : pares) {
        lo->addWidget(p.first);
        lo->addWidget(p.second);
        // Sets the starting state, since toggled is emitted only on a change. The lambda below
        // copies the pair because the list is gone once the constructor ends.
        HabilitaFiltro(p.first, p.second);
        connect(p.first, &QCheckBox::toggled, this, [this, p] {
            HabilitaFiltro(p.first, p.second);
            if (p.first == ckCodExt && ckCodExt->isChecked())
                edCodExt->setFocus();
        });
    }
    lf->addWidget(outros);
    lf->addStretch();
    auto* botoes = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), filtros);
    btOk = new QPushButton(QStringLiteral("  O&K"), filtros);
    // Otherwise Enter in one of the text fields would press an automatic default button of the
    // dialog.
    btPesquisar->setAutoDefault(false);
    btOk->setAutoDefault(false);
    botoes->addWidget(btPesquisar);
    botoes->addWidget(btOk);
    lf->addLayout(botoes);

    grid = new TZGrade(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->ReadOnly = true;
    grid->RowSelect = true;
    grid->SetSelected({QStringLiteral("CODFIL\t3\tFilial\tT"), S("TITCTA\t40\tTítulo da Conta\tT"),
                       S("ULTDOC\t10\tÚltimo~Documento\tT")});
    // The grid shows the data module's own query, so the row selected here is also the current
    // record of qr_DinCtas.
    grid->SetDataSet(m_dm->qr_DinCtas);
    auto* divisor = new QSplitter(this);
    divisor->addWidget(filtros);
    divisor->addWidget(grid);
    auto* l = new QHBoxLayout(this);
    l->addWidget(divisor);
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmAchaConta::btPesquisarClick);
    connect(btOk, &QPushButton::clicked, this, &TfrmAchaConta::btOkClick);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { btOkClick(); });
}

// Enables the control and paints a disabled one in the button colour. The colour comes from the
// application palette because the control's own Base may already have been replaced by an earlier
// call, and reading it back would not restore it.
void TfrmAchaConta::HabilitaFiltro(QCheckBox* caixa, QWidget* controle)
{
    const bool liga = caixa->isChecked();
    controle->setEnabled(liga);
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, QApplication::palette(controle).color(liga ? QPalette::Base : QPalette::Button));
    controle->setPalette(p);
}

// Clears the confirmation of an earlier showing. The choice of use is dropped as well, so Codigo
// returns empty for it even if its box is still ticked; the other filters keep their values.
void TfrmAchaConta::showEvent(QShowEvent* e)
{
    Confirmado = false;
    PreencheComboDominio(cbUso, 81);
    cbUso->setCurrentIndex(-1);
    QDialog::showEvent(e);
}

void TfrmAchaConta::keyPressEvent(QKeyEvent* e)
{
    // Alt+F4 is let through so that it still closes the window.
    if (e->key() == Qt::Key_F4 && !(e->modifiers() & Qt::AltModifier)) {
        btPesquisarClick();
        return;
    }
    if (e->key() == Qt::Key_F12) {
        btOkClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The coded filters reach the search as empty text when unused. The external code is different:
// its text is passed even when the box is not ticked, with the tick as a separate flag, so the
// search must look at codigoExterno and not only at the text.
void TfrmAchaConta::btPesquisarClick()
{
    TFiltroContas f;
    f.iniciaCom = edIniciaCom->text();
    f.contem = edContem->text();
    f.tipcta = Codigo(ckTipo, cbTipo);
    f.aplnum = Codigo(ckAplicabilidade, cbAplicabilidade);
    f.usocta = Codigo(ckUso, cbUso);
    f.nivcri = Codigo(ckNivel, cbNivel);
    f.codigoExterno = ckCodExt->isChecked();
    f.codext = edCodExt->text();
    m_dm->Pesquisa(f);
    grid->AtualizaColunas();
}

void TfrmAchaConta::btOkClick()
{
    // Set before accept, which ends the dialog and may hand control back to code that reads it.
    Confirmado = true;
    accept();
}
