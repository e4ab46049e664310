/*
 * Checks a classification key and, when it is not found, lets the user search by description or
 * external code. The data module builds the query, the base class keeps the chosen key in step
 * with the grid, and LocalizaClassificacao copies that key into its arguments after the dialog
 * ends. FormShow clears the key and reloads the branch names first, so a choice from an earlier
 * showing cannot come back. The query is closed by a refused OK, by Esc and by closing the form.
 */
#include "ZVFLCCLA.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDLCCLA.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

Tfrmlccla* frmlccla = nullptr;

Tfrmlccla* CriaFrmlccla()
{
    if (!frmlccla)
        frmlccla = new Tfrmlccla(nullptr, CriaDmlccla());
    return frmlccla;
}

static TRegistraCriacaoInicial s_registro(322, "frmlccla", [](QObject*) -> QObject* { return CriaFrmlccla(); });

namespace {
const QString NenhumaEscolha = QStringLiteral("Nenhuma Classificação foi selecionada");
}

Tfrmlccla::Tfrmlccla(QWidget* pai, Tdmlccla* modulo)
    : TfrmAchaBase(pai)
    , dm(modulo ? modulo : CriaDmlccla())
{
    setObjectName(QStringLiteral("frmlccla"));
    setWindowTitle(QStringLiteral("Localização de "));
    resize(640, 400);
    // The order matters: LocalizaClassificacao reads position 0 as the branch and position 1 as
    // the sequence.
    CamposChave = {QStringLiteral("CODFIL"), QStringLiteral("SEQUEN")};
    TextoNenhumaEscolha = NenhumaEscolha;
    pnFiltros->setFixedWidth(250);
    btPesquisar->setObjectName(QStringLiteral("bt_pesq"));
    btPesquisar->setToolTip(QStringLiteral("Localiza. Via Teclado F4."));
    btOK->setObjectName(QStringLiteral("bt_ok"));
    btOK->setToolTip(QStringLiteral("Confirma. Via Teclado F12."));

    auto* lp = new QVBoxLayout(pnFiltros);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGroupBox(QStringLiteral("Filtros"), pnFiltros);
    auto* lg = new QGridLayout(g);
    ed_descla = new QLineEdit(g);
    ed_descla->setObjectName(QStringLiteral("ed_descla"));
    ed_codext = new QLineEdit(g);
    ed_codext->setObjectName(QStringLiteral("ed_codext"));
    lg->addWidget(new QLabel(QStringLiteral("Descrição:"), g), 0, 0);
    lg->addWidget(ed_descla, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Cod. Externo:"), g), 1, 0);
    lg->addWidget(ed_codext, 1, 1);
    lp->addWidget(g);
    lp->addStretch();
    // Never shown; it just holds the branch list that FormShow copies into the grid column.
    cb_codfil = new QComboBox(this);
    cb_codfil->setObjectName(QStringLiteral("cb_codfil"));
    cb_codfil->hide();

    Grade()->setObjectName(QStringLiteral("gd_cla"));
    DefineConsulta(dm->qr_cla);
    Grade()->SetSelected({QStringLiteral("CODFIL\t19\tFilial\tT"), QStringLiteral("DESCLA\t40\tDescrição\tT"),
                          QStringLiteral("CODEXT\t12\tCod. Externo\tT")});
    // Every cell in the button-face colour (gd_claCalcCellColors).
    Grade()->OnCalcCellColors = [this](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = palette().color(QPalette::Button);
    };
    LimpaChaveEscolhida();
}

Tfrmlccla::~Tfrmlccla()
{
    if (frmlccla == this)
        frmlccla = nullptr;
}

void Tfrmlccla::LocalizaClassificacao(QString& filial, QString& sequencia)
{
    if (dm->ExisteClassificacao(filial, sequencia))
        return;
    // The dialog's result code is ignored, since the chosen key alone tells the outcome. When the
    // key is empty, value() answers an empty text for both positions, and that overwrites whatever
    // the caller passed in.
    ExibeDialogo();
    // However the dialog closed.
    filial = ChaveEscolhida().value(0);
    sequencia = ChaveEscolhida().value(1);
}

void Tfrmlccla::FormShow()
{
    setWindowTitle(QStringLiteral("Localização de ") + dm->NomeClassificacao());
    // The branch column shows the branch as the branch list does.
    PreencheComboDominio(cb_codfil, 31);
    // The two lists run in parallel: the text at position i is what the column shows for the code
    // at position i, so they must be filled together.
    TZEditorColuna filiais;
    filiais.tipo = TZEditorColuna::ecLista;
    for (int i = 0; i < cb_codfil->count(); ++i) {
        filiais.itens << cb_codfil->itemText(i);
        filiais.valores << cb_codfil->itemData(i).toString();
    }
    Grade()->DefineEditorColuna(QStringLiteral("CODFIL"), filiais);
    LimpaChaveEscolhida();
}

void Tfrmlccla::btPesquisarClick()
{
    dm->Pesquisa(ed_descla->text(), ed_codext->text());
    dm->qr_cla->Open();
    Grade()->setEnabled(true);
    Grade()->setFocus();
    if (Grade()->model() && Grade()->model()->rowCount() > 0)
        Grade()->setCurrentIndex(Grade()->model()->index(0, 0));
    // Called explicitly because the grid emits no change signal when the first row was already
    // current, and the chosen key must still follow the new result.
    GradeAlterada();
}

void Tfrmlccla::btOKClick()
{
    // Without a choice the dialog stays open but its list is closed, so the user has to search
    // again.
    if (ValidaEscolha()) {
        accept();  // FormClose closes the list
        return;
    }
    MostraMensagem(NenhumaEscolha, QStringLiteral("Erro"), 0);
    dm->qr_cla->Close();
}

void Tfrmlccla::FormClose()
{
    // Every close runs the OK action first.
    if (!ValidaEscolha())
        MostraMensagem(NenhumaEscolha, QStringLiteral("Erro"), 0);
    dm->qr_cla->Close();
}

bool Tfrmlccla::eventFilter(QObject* objeto, QEvent* evento)
{
    // Esc closes the list when it is open, and otherwise the dialog.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape && dm->qr_cla->Active()) {
        // The event is consumed, so the first Esc only empties the list; a second one finds the
        // query closed and goes on to the base class.
        dm->qr_cla->Close();
        return true;
    }
    return TfrmAchaBase::eventFilter(objeto, evento);
}
