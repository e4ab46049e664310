/*
 * Lets the user key in a Z reduction, in two phases that exclude each other. First the key is
 * typed (branch, ECF, date and CRZ); leaving the CRZ makes eventFilter call ed_Cnt_rzExit, which
 * loads the reduction into QryEcf and unlocks the figures. Each change to the grand totals or to a
 * value in the grid then recalculates the totals on screen. Saving checks the figures, writes them
 * through the data module and returns to the key, while undoing returns there after a question.
 * QryEcf being active is the shared sign that a reduction is being edited: CalculaTotais and the
 * CRZ exit both test it.
 */
#include "ZVFREDUZ.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDREDUZ.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmReducaoZ* frmReducaoZ = nullptr;

static TRegistraJanela s_registro("frmReducaoZ", [](QWidget* pai) -> QWidget* { return new TfrmReducaoZ(pai); });

namespace {
// With digitos set, the edit takes digits or nothing at all; the length is limited by tamanho in
// either case.
QLineEdit* Edit(const char* nome, QWidget* pai, int tamanho, bool digitos = false)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(tamanho);
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    return e;
}

// The colour comes from the application palette and not from the widget's own, which earlier calls
// have changed, so switching back and forth gives the same two looks. A disabled control takes the
// button colour.
void Pinta(QWidget* w, bool habilitado, QPalette::ColorRole cor)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(habilitado ? cor : QPalette::Button));
    w->setPalette(p);
}

// Two decimals with a comma, so 12.5 becomes "12,50", the form the edits themselves complete to.
QString TextoValor(Currency v) { return QString(v.ParaTextoFixo(2, QLatin1Char(','))); }
} // namespace

// The controls are created first, since the combo, the event filter and HabilitaEdicao all work on
// them. The window opens in the key phase.
TfrmReducaoZ::TfrmReducaoZ(QWidget* pai, TdmReducaoZ* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmReducaoZ())
{
    frmReducaoZ = this;
    setObjectName(QStringLiteral("frmReducaoZ"));
    setWindowTitle(QStringLiteral("Digitação de Redução Z Perdida"));
    setAttribute(Qt::WA_DeleteOnClose);
    CriaControles();
    PreencheComboDominio(cbFilial, 31);
    cbFilial->setCurrentIndex(-1);
    // Besides the keys, this filter is what notices the focus leaving edCRZ; without it no
    // reduction would be loaded.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    HabilitaEdicao(false);
}

// The grid is destroyed later, with the other children, so it lets go of the query here.
TfrmReducaoZ::~TfrmReducaoZ()
{
    grdEcf->SetDataSet(nullptr);
    if (frmReducaoZ == this)
        frmReducaoZ = nullptr;
}

void TfrmReducaoZ::CriaControles()
{
    auto* raiz = new QVBoxLayout(this);
    auto* chave = new QGridLayout;
    cbFilial = new QComboBox(this);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    edECF = Edit("edECF", this, 3);
    edData = Edit("edData", this, 10);
    // With this mask text() leaves out the unfilled places, so an untouched field reads "//" and
    // not empty. That is why ed_Cnt_rzExit tests for a valid date.
    edData->setInputMask(QStringLiteral("99/99/9999;_"));
    edCRZ = Edit("edCRZ", this, 4, true);
    chave->addWidget(new QLabel(QStringLiteral("Filial:"), this), 0, 0);
    chave->addWidget(cbFilial, 0, 1);
    chave->addWidget(new QLabel(QStringLiteral("ECF:"), this), 0, 2);
    chave->addWidget(edECF, 0, 3);
    chave->addWidget(new QLabel(QStringLiteral("Data da Operação:"), this), 0, 4);
    chave->addWidget(edData, 0, 5);
    chave->addWidget(new QLabel(QStringLiteral("CRZ:"), this), 0, 6);
    chave->addWidget(edCRZ, 0, 7);
    raiz->addLayout(chave);

    auto* reducao = new QGroupBox(QStringLiteral("Redução:"), this);
    auto* r = new QGridLayout(reducao);
    edNumSerie = Edit("edNumSerie", reducao, 25);
    edNumSerie->setReadOnly(true);
    edCRO = Edit("edCRO", reducao, 5, true);
    r->addWidget(new QLabel(QStringLiteral("Número de Série:"), reducao), 0, 0);
    r->addWidget(edNumSerie, 0, 1);
    r->addWidget(new QLabel(QStringLiteral("CRO:"), reducao), 0, 2);
    r->addWidget(edCRO, 0, 3);
    auto* coo = new QGroupBox(QStringLiteral("Contador de Ordem de Operação:"), reducao);
    auto* c = new QGridLayout(coo);
    edCooInicial = Edit("edCooInicial", coo, 6, true);
    edCooFinal = Edit("edCooFinal", coo, 6, true);
    c->addWidget(new QLabel(QStringLiteral("Inicial:"), coo), 0, 0);
    c->addWidget(edCooInicial, 0, 1);
    c->addWidget(new QLabel(QStringLiteral("Final:"), coo), 1, 0);
    c->addWidget(edCooFinal, 1, 1);
    r->addWidget(coo, 1, 0, 1, 2);
    auto* gt = new QGroupBox(QStringLiteral("Totalizador Geral:"), reducao);
    auto* g = new QGridLayout(gt);
    edGtInicial = Edit("edGtInicial", gt, 17);
    edGtFinal = Edit("edGtFinal", gt, 17);
    edTotalBruto = Edit("edTotalBruto", gt, 20);
    edSoma = Edit("edSoma", gt, 20);
    edDiferenca = Edit("edDiferenca", gt, 20);
    // These three are results of CalculaTotais and are not typed.
    for (QLineEdit* e : {edTotalBruto, edSoma, edDiferenca})
        e->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Inicial:"), gt), 0, 0);
    g->addWidget(edGtInicial, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Final:"), gt), 1, 0);
    g->addWidget(edGtFinal, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Total Bruto:"), gt), 2, 0);
    g->addWidget(edTotalBruto, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Somatório \ndas Alíquotas:"), gt), 3, 0);
    g->addWidget(edSoma, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Diferença:"), gt), 4, 0);
    g->addWidget(edDiferenca, 4, 1);
    r->addWidget(gt, 1, 2, 1, 2);
    raiz->addWidget(reducao);

    grdEcf = new TZGrade(this);
    grdEcf->setObjectName(QStringLiteral("grdEcf"));
    grdEcf->AllowInsert = false;
    grdEcf->AllowDelete = false;
    grdEcf->SetSelected({QStringLiteral("DESTOT\t25\tTotalizador\tT"), QStringLiteral("VLRDIG\t14\tValor (R$)\tF"),
                         QStringLiteral("IMPOST\t14\tImposto (R$)\tT")});
    // Gives every column except VLRDIG the button background, so the one column meant for typing
    // stands out.
    grdEcf->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo != QLatin1String("VLRDIG"))
            a.fundo = QApplication::palette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    grdEcf->SetDataSet(m_dm->QryEcf);
    raiz->addWidget(grdEcf, 1);

    auto* botoes = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("O&K"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btDesfaz = new QPushButton(QStringLiteral("&Desfaz"), this);
    btDesfaz->setObjectName(QStringLiteral("btDesfaz"));
    botoes->addStretch(1);
    botoes->addWidget(btOk);
    botoes->addWidget(btDesfaz);
    raiz->addLayout(botoes);

    for (QLineEdit* e : {edGtInicial, edGtFinal}) {
        // textChanged follows setText as well as typing, so the totals also react when a load
        // fills these edits or HabilitaEdicao clears them.
        connect(e, &QLineEdit::textChanged, this, [this] { CalculaTotais(); });
        // Completes the decimals on leaving, by counting the characters from the comma on: "12"
        // and "12," become "12,00", and "12,5" becomes "12,50". Text with two or more decimals, or
        // empty, is left alone.
        connect(e, &QLineEdit::editingFinished, e, [e] {
            const QString t = e->text().trimmed();
            const int virgula = t.indexOf(QLatin1Char(','));
            if (t.isEmpty())
                return;
            e->setText(virgula < 0 ? t + QStringLiteral(",00")
                       : t.size() - virgula == 1 ? t + QStringLiteral("00")
                       : t.size() - virgula == 2 ? t + QStringLiteral("0")
                                                 : t);
        });
    }
    connect(btOk, &QPushButton::clicked, this, [this] { bt_OkClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { bt_DesfazClick(); });
    // Reacts to VLRDIG alone. The tax is recalculated from the new value, and a change that makes
    // to another column must not start the calculation again. The totals follow last.
    connect(m_dm->QryEcf, &TZQuery::ValorAlterado, this, [this](int, int coluna, const QVariant&) {
        if (m_dm->QryEcf->Fields(coluna).FieldName().compare(QLatin1String("VLRDIG"), Qt::CaseInsensitive) != 0)
            return;
        m_dm->RecalculaImposto();
        CalculaTotais();
    });
}

// Translates the field refused by ConfereReducao into the control to focus. Fields without a
// control here give null, and the caller then leaves the focus where it is.
QWidget* TfrmReducaoZ::Controle(TCampoReducao campo) const
{
    switch (campo) {
    case TCampoReducao::Filial: return cbFilial;
    case TCampoReducao::CooInicial: return edCooInicial;
    case TCampoReducao::CooFinal: return edCooFinal;
    case TCampoReducao::Cro: return edCRO;
    case TCampoReducao::GtInicial: return edGtInicial;
    case TCampoReducao::GtFinal: return edGtFinal;
    default: return nullptr;
    }
}

// True unlocks the figures and locks the key, false the reverse, so the key cannot change under a
// loaded reduction. Going back clears the figures but keeps the key, which helps when the next
// reduction differs in one field.
void TfrmReducaoZ::HabilitaEdicao(bool edicao)
{
    for (QWidget* w : {static_cast<QWidget*>(cbFilial), static_cast<QWidget*>(edECF), static_cast<QWidget*>(edData),
                       static_cast<QWidget*>(edCRZ)})
        Pinta(w, !edicao, QPalette::ToolTipBase);
    for (QWidget* w : {edCRO, edCooInicial, edCooFinal, edGtInicial, edGtFinal})
        Pinta(w, edicao, QPalette::Base);
    grdEcf->setEnabled(edicao);
    btOk->setEnabled(edicao);
    btDesfaz->setEnabled(edicao);
    if (!edicao)
        for (QLineEdit* e : {edNumSerie, edCRO, edCooInicial, edCooFinal, edGtInicial, edGtFinal, edTotalBruto, edSoma, edDiferenca})
            e->clear();
}

// Checks the key in screen order and stops at the first gap, with a message and the focus on that
// field. The load is tried with a complete key, and a failed one leaves the window in the key
// phase.
void TfrmReducaoZ::ed_Cnt_rzExit()
{
    auto recusa = [](const QString& texto, QWidget* foco) {
        MostraMensagem(texto, QStringLiteral("Aviso"), 1);
        foco->setFocus();
    };
    const QDate data = QDate::fromString(edData->text(), QStringLiteral("dd/MM/yyyy"));
    if (cbFilial->currentIndex() < 0)
        return recusa(QStringLiteral("Informe a filial."), cbFilial);
    if (edECF->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o ECF."), edECF);
    if (!data.isValid())
        return recusa(QStringLiteral("Informe a data da operação."), edData);
    if (edCRZ->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o contador de reduções Z."), edCRZ);
    // Carrega answers with an error text; an empty one means the reduction is loaded and QryEcf
    // can be read.
    const QString erro = m_dm->Carrega(cbFilial->currentData().toString(), edECF->text().trimmed(), data, edCRZ->text().toInt());
    if (!erro.isEmpty())
        return recusa(erro, cbFilial);
    TZQuery* q = m_dm->QryEcf;
    edNumSerie->setText(q->FieldByName(QStringLiteral("NUMSER")).AsString());
    edCooInicial->setText(q->FieldByName(QStringLiteral("CUPINI")).AsString());
    edCooFinal->setText(q->FieldByName(QStringLiteral("CNTOPE")).AsString());
    edCRO->setText(q->FieldByName(QStringLiteral("CNT_RO")).AsString());
    edGtInicial->setText(TextoValor(q->FieldByName(QStringLiteral("GT_INI")).AsCurrency()));
    edGtFinal->setText(TextoValor(q->FieldByName(QStringLiteral("VLR_GT")).AsCurrency()));
    for (const char* c : {"VLRDIG", "IMPOST"})
        ConfiguraCampoNumerico(&q->FieldByName(QString::fromLatin1(c)), 12, 2, false, 0);
    grdEcf->AtualizaColunas();
    // Has to come before setFocus, because a disabled edit cannot take the focus.
    HabilitaEdicao(true);
    CalculaTotais();
    edCooInicial->setFocus();
}

// The sum of the rates is shown whenever a reduction is open. The gross total is optional: when
// the two texts give none, as may happen halfway through typing, it and the difference show "0".
void TfrmReducaoZ::CalculaTotais()
{
    if (!m_dm->QryEcf->Active())
        return;
    const std::optional<Currency> bruto = TotalBrutoReducao(edGtInicial->text(), edGtFinal->text());
    const Currency soma = m_dm->SomaAliquotas();
    edTotalBruto->setText(bruto ? TextoValor(*bruto) : QStringLiteral("0"));
    edSoma->setText(TextoValor(soma));
    edDiferenca->setText(bruto ? TextoValor(DiferencaReducao(*bruto, soma)) : QStringLiteral("0"));
}

void TfrmReducaoZ::bt_OkClick()
{
    // F12 arrives here without passing through the button, so this test keeps it from saving in
    // the key phase.
    if (!btOk->isEnabled())
        return;
    // Finishes a row still being edited in the grid, so that the sum and the write below include
    // its value.
    m_dm->QryEcf->CheckBrowseMode();
    // The values follow the member order of TDadosReducao, so keep the two in step. The difference
    // starts unset and stays so when no gross total can be worked out.
    TDadosReducao d{edCooInicial->text(), edCooFinal->text(), edCRO->text(), edGtInicial->text(), edGtFinal->text(), std::nullopt};
    if (const auto bruto = TotalBrutoReducao(d.gtInicial, d.gtFinal))
        d.diferenca = DiferencaReducao(*bruto, m_dm->SomaAliquotas());
    TCampoReducao foco;
    // An empty text means accepted; foco matters just after a refusal, to choose the control.
    const QString recusa = ConfereReducao(d, foco);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, QStringLiteral("Aviso"), 1);
        if (QWidget* w = Controle(foco))
            w->setFocus();
        return;
    }
    // A failed write shows the message and leaves the query open and the figures unlocked, so the
    // user can correct them and try again.
    try {
        m_dm->Grava(d, edCRZ->text().toInt());
    } catch (const Exception& e) {
        MostraMensagem(QStringLiteral("Erro ao gravar dados\n") + e.Message(), QStringLiteral("Erro"), 0);
        return;
    }
    // Closed before HabilitaEdicao, because clearing the grand totals there fires CalculaTotais,
    // which returns at once when the query is closed.
    m_dm->QryEcf->Close();
    HabilitaEdicao(false);
    cbFilial->setFocus();
}

// Returns whether the caller may go on: true with nothing being edited or after the user agrees to
// abandon the changes, false when the user wants to keep them. closeEvent relies on this answer.
bool TfrmReducaoZ::bt_DesfazClick()
{
    if (!btDesfaz->isEnabled())
        return true;
    if (MostraMensagem(QStringLiteral("Deseja abandonar estas alterações?"), QStringLiteral("Abandono de alteração"), 3) != idYes)
        return false;
    m_dm->QryEcf->Close();
    HabilitaEdicao(false);
    cbFilial->setFocus();
    return true;
}

// Ignoring the event keeps the window, and the reduction in it, open when the user declines to
// abandon.
void TfrmReducaoZ::closeEvent(QCloseEvent* e)
{
    if (!bt_DesfazClick()) {
        e->ignore();
        return;
    }
    m_dm->QryEcf->Close();
    QWidget::closeEvent(e);
}

// Esc makes no check of its own, since the question about open changes is asked in closeEvent.
// Enter moves to the next control except in the grid.
void TfrmReducaoZ::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        bt_OkClick();
        return;
    case Qt::Key_Escape:
        FechaForm(this);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!qobject_cast<TZGrade*>(focusWidget()))
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool TfrmReducaoZ::eventFilter(QObject* objeto, QEvent* evento)
{
    // Leaving the CRZ edit loads the reduction, changed or not (editingFinished only follows a
    // change, and the key may have been fixed in the other fields after a refusal). Going back
    // to another key field (or to a pop-up, or another window) loads nothing yet.
    if (objeto == edCRZ && evento->type() == QEvent::FocusOut && !m_saindoCrz) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(evento)->reason();
        // Qt has already moved the focus when it sends FocusOut, so this is the control being
        // entered, or null when there is none.
        QWidget* destino = QApplication::focusWidget();
        // A combo can hold the focus in an inner widget, hence the ancestor test.
        const bool voltaNaChave = destino && (destino == cbFilial || cbFilial->isAncestorOf(destino) || destino == edECF || destino == edData);
        if (razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason && razao != Qt::BacktabFocusReason && !voltaNaChave &&
            edCRZ->isEnabled() && !m_dm->QryEcf->Active()) {
            // The check shows messages and moves the focus, possibly back to edCRZ and out again.
            // The flag keeps such a focus change from starting a second load inside the first.
            m_saindoCrz = true;
            ed_Cnt_rzExit();
            m_saindoCrz = false;
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // F12 is taken from every control, but Esc pressed in the grid goes to the grid first.
        if (k->key() == Qt::Key_F12 || (k->key() == Qt::Key_Escape && !qobject_cast<TZGrade*>(objeto))) {
            keyPressEvent(k);
            return true;
        }
    }
    // The FocusOut event goes on as well, so edCRZ still does its own work on losing the focus.
    return QWidget::eventFilter(objeto, evento);
}
