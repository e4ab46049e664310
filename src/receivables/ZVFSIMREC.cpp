/*
 * Simulates what a customer's open instalments would come to if paid on a chosen date. The window
 * is in one of two states set by HabilitaPesquisa: choosing the customer, or working on the rows
 * found. bt_PesquisarClick loads the rows and moves to the second state, and Cancelar, or a search
 * without rows, moves back. Marks in the grid decide which rows TotalizaSelecionadas counts, and a
 * new date repeats the search. The marks and rows live in the data module's query; the window
 * holds just the m_marcando and m_mostrado flags beside it.
 */
#include "ZVFSIMREC.h"

#include "ZVCGrade.h"
#include "ZVDDOMIN.h"
#include "ZVDSIMREC.h"
#include "ZVFLCPAR.h"
#include "ZVFVisLctos.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUFormat.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("FrmSimulaRec", [](QWidget* pai) -> QWidget* { return new TFrmSimulaRec(pai); });

namespace {

QString N(const char* t) { return QString::fromUtf8(t); }

QToolButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

// Changes the Base role of this widget's own palette, the background of text fields, and leaves
// its other colours as they were.
void Cor(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

const QColor CorInfo(255, 255, 225);

} // namespace

TFrmSimulaRec::TFrmSimulaRec(QWidget* pai, TdmSimulaRec* dm) : QWidget(pai), m_dm(dm ? dm : CriaDmSimulaRec())
{
    setObjectName(N("FrmSimulaRec"));
    setWindowTitle(N("Simulação de Recebimento em Datas Futuras"));
    setAttribute(Qt::WA_DeleteOnClose);
    MontaTela();
    {
        // MontaTela has already connected dateChanged; without the blocker this assignment would
        // run ed_DataChange while the window is still being built.
        const QSignalBlocker b(ed_Data);
        ed_Data->setDate(QDate::currentDate());
    }
    HabilitaPesquisa(true);
}

TFrmSimulaRec::~TFrmSimulaRec() = default;

void TFrmSimulaRec::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    auto* gp = new QGroupBox(N("Parceiro"), this);
    auto* lp = new QGridLayout(gp);
    cb_Filial = new QComboBox(gp);
    cb_Filial->setObjectName(N("cb_Filial"));
    cb_Parceiro = new QLineEdit(gp);
    cb_Parceiro->setObjectName(N("cb_Parceiro"));
    cb_Parceiro->setMaxLength(6);
    cb_ParceiroBotao = Botao(gp, "cb_ParceiroBotao", "...", "");
    ed_Parceiro = new QLineEdit(gp);
    ed_Parceiro->setObjectName(N("ed_Parceiro"));
    ed_Parceiro->setReadOnly(true);
    lp->addWidget(new QLabel(N("Filial:"), gp), 0, 0);
    lp->addWidget(cb_Filial, 0, 1);
    lp->addWidget(new QLabel(N("Código:"), gp), 0, 2);
    lp->addWidget(cb_Parceiro, 0, 3);
    lp->addWidget(cb_ParceiroBotao, 0, 4);
    lp->addWidget(ed_Parceiro, 0, 5);
    raiz->addWidget(gp);
    auto* ld = new QHBoxLayout;
    ld->addWidget(new QLabel(N("Data de pretensão do\npagamento:"), this));
    ed_Data = new QDateEdit(this);
    ed_Data->setObjectName(N("ed_Data"));
    ed_Data->setDisplayFormat(N("dd/MM/yyyy"));
    ed_Data->setCalendarPopup(true);
    ld->addWidget(ed_Data);
    bt_Pesquisar = new QPushButton(N("Pesquisar"), this);
    bt_Pesquisar->setObjectName(N("bt_Pesquisar"));
    bt_Cancelar = new QPushButton(N("Cancelar"), this);
    bt_Cancelar->setObjectName(N("bt_Cancelar"));
    ld->addWidget(bt_Pesquisar);
    ld->addWidget(bt_Cancelar);
    ld->addStretch(1);
    raiz->addLayout(ld);
    auto* barra = new QHBoxLayout;
    bt_InvRec = Botao(this, "bt_InvRec", "Inverter", "Inverter seleção");
    bt_MarcarTodos = Botao(this, "bt_MarcarTodos", "Marcar", "Marcar todas as parcelas");
    bt_DesmarcarTodos = Botao(this, "bt_DesmarcarTodos", "Desmarcar", "Desmarcar todas as parcelas");
    btnFinanceiro = Botao(this, "btnFinanceiro", "Financeiro", "Visualiza Lançamentos Financeiros");
    for (QToolButton* b : {bt_InvRec, bt_MarcarTodos, bt_DesmarcarTodos, btnFinanceiro})
        barra->addWidget(b);
    barra->addStretch(1);
    raiz->addLayout(barra);
    gd_Parcelas = new TZGrade(this);
    gd_Parcelas->setObjectName(N("gd_Parcelas"));
    gd_Parcelas->AllowInsert = false;
    gd_Parcelas->AllowDelete = false;
    // Joins field, width, title and a T or F with tabs: c("VALOR", 12, "Valor", true) gives VALOR,
    // 12, Valor and T. CONSIDERAR is the one column with F, as the user ticks it.
    const auto c = [](const char* campo, int largura, const char* titulo, bool leitura) {
        return N(campo) + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + N(titulo) + QLatin1Char('\t')
               + (leitura ? QLatin1Char('T') : QLatin1Char('F'));
    };
    gd_Parcelas->SetSelected({c("CONSIDERAR", 8, "Considerar", false), c("VENCIMENTO", 10, "Vencimento", true),
                              c("VALOR", 12, "Valor", true), c("VALATU", 12, "Valor Corrigido", true),
                              c("FILIAL", 4, "Filial", true), c("VENDA", 18, "Venda", true), c("PARCELA", 6, "Parcela", true),
                              c("DATAVENDA", 10, "Data da Venda", true), c("PLANO", 12, "Plano", true),
                              c("OPEREC", 30, "Operação Parcela", true)});
    gd_Parcelas->SetDataSet(m_dm->qr_Parcelas);
    gd_Parcelas->DefineColunaMarca(N("CONSIDERAR"));
    raiz->addWidget(gd_Parcelas, 1);
    auto* gt = new QGroupBox(N("Totais"), this);
    auto* lt = new QGridLayout(gt);
    lt->addWidget(new QLabel(N("Para as parcelas selecionadas"), gt), 0, 0);
    lt->addWidget(new QLabel(N("Para a data informada"), gt), 0, 1);
    lbTotalParcelas = new QLabel(gt);
    lbTotalParcelas->setObjectName(N("lbTotalParcelas"));
    lbTotalData = new QLabel(gt);
    lbTotalData->setObjectName(N("lbTotalData"));
    lt->addWidget(lbTotalParcelas, 1, 0);
    lt->addWidget(lbTotalData, 1, 1);
    raiz->addWidget(gt);
    resize(1000, 600);

    connect(cb_Parceiro, &QLineEdit::editingFinished, this, [this] {
        // Searches when the user has typed a code, not when the field is merely left. The flag is
        // cleared before the search, because its window takes the focus and can make
        // editingFinished fire a second time. A typed "123" is searched as three spaces followed
        // by 123.
        if (!cb_Parceiro->isModified() || cb_Parceiro->text().trimmed().isEmpty())
            return;
        cb_Parceiro->setModified(false);
        LocalizaCliente(cb_Filial->currentData().toString(), PreencheEsquerda(cb_Parceiro->text().trimmed(), QLatin1Char(' '), 6));
    });
    connect(cb_ParceiroBotao, &QToolButton::clicked, this, [this] { LocalizaCliente(QString(), QString()); });
    connect(bt_Pesquisar, &QPushButton::clicked, this, [this] { bt_PesquisarClick(); });
    connect(bt_Cancelar, &QPushButton::clicked, this, [this] { bt_CancelarClick(); });
    connect(bt_InvRec, &QToolButton::clicked, this, [this] { InverteSelecao(); });
    connect(bt_MarcarTodos, &QToolButton::clicked, this, [this] { MarcaTodos(true); });
    connect(bt_DesmarcarTodos, &QToolButton::clicked, this, [this] { MarcaTodos(false); });
    connect(btnFinanceiro, &QToolButton::clicked, this, [this] { FinanceiroClick(); });
    connect(ed_Data, &QDateEdit::dateChanged, this, [this] { ed_DataChange(); });
    TZQuery* q = m_dm->qr_Parcelas;
    // A tick in the grid refreshes the totals at once; changes to other columns do not. m_marcando
    // silences this during a bulk change, or marking 200 rows could total the list 200 times. With
    // this as context the connection ends with the window, though the query belongs to the module.
    connect(q, &TZQuery::ValorAlterado, this, [this, q](int, int coluna, const QVariant&) {
        if (!m_marcando && coluna == q->IndiceCampo(N("CONSIDERAR")))
            TotalizaSelecionadas();
    });
    // Item views and their direct children, such as the grid's viewport, are left out so that the
    // grid keeps its own keys. What it does not use can still reach the window's keyPressEvent.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractItemView*>(w->parentWidget()))
            w->installEventFilter(this);
}

void TFrmSimulaRec::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A show event can come more than once, for example after the window was hidden. Filling the
    // combo again would throw away the branch already chosen.
    if (m_mostrado)
        return;
    m_mostrado = true;
    PreencheComboDominio(cb_Filial, 31);
    cb_Filial->insertItem(0, QString(), QString());
    cb_Filial->setCurrentIndex(0);
}

// The customer fields and Pesquisar are enabled in one state, the grid, its buttons and the date
// in the other, so the customer can't change under the rows on screen. The first search therefore
// uses the date as it stands, and the date can be changed once rows are shown.
void TFrmSimulaRec::HabilitaPesquisa(bool criterios)
{
    for (QWidget* w : QList<QWidget*>{cb_Filial, cb_Parceiro, cb_ParceiroBotao}) {
        w->setEnabled(criterios);
        Cor(w, criterios ? CorInfo : QApplication::palette().color(QPalette::Button));
    }
    bt_Pesquisar->setEnabled(criterios);
    for (QWidget* w : QList<QWidget*>{gd_Parcelas, bt_Cancelar, bt_InvRec, bt_MarcarTodos, bt_DesmarcarTodos, btnFinanceiro, ed_Data})
        w->setEnabled(!criterios);
    Cor(ed_Data, criterios ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
    // Both states start with empty totals, so a caller that wants figures has to total after this
    // call, as bt_PesquisarClick does.
    lbTotalParcelas->clear();
    lbTotalData->clear();
}

void TFrmSimulaRec::LocalizaCliente(const QString& filial, const QString& codigo)
{
    // The search may replace both keys, hence the copies; if it returns false nothing on the form
    // changes.
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    // A branch not in the list gives -1, which becomes 0, the blank entry put in by showEvent.
    cb_Filial->setCurrentIndex(qMax(0, cb_Filial->findData(fil)));
    cb_Parceiro->setText(cod);
    cb_Parceiro->setModified(false);
    const bool achou = m_dm->AbreParceiro(fil, cod);
    // The name is filled from a row that was found and blanked otherwise; bt_PesquisarClick relies
    // on this.
    ed_Parceiro->setText(achou ? m_dm->qr_Parceiro->FieldByName(N("NOMCLI")).AsString() : QString());
}

void TFrmSimulaRec::bt_PesquisarClick()
{
    // LocalizaCliente is what fills the name, so a blank name means that no customer has been
    // found yet, even if a code is typed.
    if (ed_Parceiro->text().trimmed().isEmpty()) {
        MostraMensagem(N("Selecione o cliente a pesquisar!"), N("Erro"), 0);
        return;
    }
    int linhas = 0;
    try {
        linhas = m_dm->Pesquisa(cb_Filial->currentData().toString(),
                                PreencheEsquerda(cb_Parceiro->text().trimmed(), QLatin1Char(' '), 6), ed_Data->date());
    } catch (const Exception& e) {
        m_dm->Fecha();
        MostraMensagem(e.Message(), N("Erro"), 0);
        return;
    }
    // This can also happen from ed_DataChange with the form in its results state, so the return to
    // the customer fields has to be made explicitly.
    if (linhas == 0) {
        MostraMensagem(N("Nenhuma parcela em aberto foi encontrada!"), N("Aviso"), 1);
        HabilitaPesquisa(true);
        return;
    }
    // The order matters: HabilitaPesquisa clears both totals, and the new ones are written after
    // it.
    HabilitaPesquisa(false);
    TotalizaSelecionadas();
}

void TFrmSimulaRec::bt_CancelarClick()
{
    m_dm->Fecha();
    HabilitaPesquisa(true);
}

void TFrmSimulaRec::TotalizaSelecionadas()
{
    TZQuery* q = m_dm->qr_Parcelas;
    if (!q->Active())
        return;
    // Totalling may move the query's current row, so the position is kept and put back, and the
    // user stays on the row just ticked. A position of 0 or less is not restored, as there is no
    // row to return to.
    const int atual = q->RecNo();
    const TTotaisSimulacao t = m_dm->TotalizaSelecionadas(ed_Data->date());
    if (atual > 0)
        q->SetRecNo(atual);
    lbTotalParcelas->setText(FormatFloat(N("#,##0.00"), t.valor.ParaReal()));
    lbTotalData->setText(FormatFloat(N("#,##0.00"), t.corrigido.ParaReal()));
}

// Without an open list a change of date does nothing; the next search picks it up. With one, the
// marked rows are totalled for the new date and the search is then repeated, which loads the rows
// afresh and totals them again.
void TFrmSimulaRec::ed_DataChange()
{
    if (!m_dm->qr_Parcelas->Active())
        return;
    TotalizaSelecionadas();
    bt_PesquisarClick();
    // Repaints the cells in any case, so the grid does not keep showing values for the old date.
    gd_Parcelas->viewport()->update();
}

// Flips each row's mark by its index and totals once at the end. Marks of yes, no, yes become no,
// yes, no with a single total, because m_marcando holds back the one tied to each change.
void TFrmSimulaRec::InverteSelecao()
{
    TZQuery* q = m_dm->qr_Parcelas;
    if (!q->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int atual = q->RecNo();
    m_marcando = true;
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineConsiderada(i, !m_dm->Considerada(i));
    m_marcando = false;
    // The current row is put back after the loop, since setting marks can move it; the totals then
    // start from the user's own row.
    q->SetRecNo(atual);
    QApplication::restoreOverrideCursor();
    TotalizaSelecionadas();
}

// Works like InverteSelecao but gives every row the same mark, so rows that already have it simply
// keep it.
void TFrmSimulaRec::MarcaTodos(bool marca)
{
    TZQuery* q = m_dm->qr_Parcelas;
    if (!q->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int atual = q->RecNo();
    m_marcando = true;
    for (int i = 0; i < q->RecordCount(); ++i)
        m_dm->DefineConsiderada(i, marca);
    m_marcando = false;
    q->SetRecNo(atual);
    QApplication::restoreOverrideCursor();
    TotalizaSelecionadas();
}

void TFrmSimulaRec::FinanceiroClick()
{
    TZQuery* q = m_dm->qr_Parcelas;
    // The keys below are read from the current row, so an open query without rows has to stop here
    // too.
    if (!q->Active() || q->IsEmpty())
        return;
    const auto v = [q](const char* c) { return q->FieldByName(N(c)).AsString(); };
    // The branch, sale sequence, instalment and its subdivision together name the one instalment
    // whose entries are shown.
    TfrmVisualisaLctosFinanceiros::ExibeLancamentos(N("REC"), v("CODFIL"), v("SEQUEN"), v("NUMPAR"), v("SUBPAR"));
}

// Returns true when the key is used up. F4 is used up even while Pesquisar is disabled, so it has
// no second effect in the results state.
bool TFrmSimulaRec::FormKeyDown(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F4:
        if (bt_Pesquisar->isEnabled())
            bt_PesquisarClick();
        return true;
    case Qt::Key_Escape:
        // Esc leaves in two steps: with rows on screen it goes back to the customer fields, and
        // from there it closes the window.
        if (bt_Cancelar->isEnabled())
            bt_CancelarClick();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget* f = focusWidget();
        // In a grid Enter is left to the view; returning false lets the normal handling go on.
        if (!f || qobject_cast<QAbstractItemView*>(f))
            return false;
        focusNextChild();
        return true;
    }
    default:
        return false;
    }
}

bool TFrmSimulaRec::eventFilter(QObject* o, QEvent* e)
{
    // Handled keys stop here. Those sent to the window itself go through keyPressEvent, which
    // calls the same method, so each is handled once.
    if (e->type() == QEvent::KeyPress && o != this && FormKeyDown(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

void TFrmSimulaRec::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyDown(e))
        QWidget::keyPressEvent(e);
}

void TFrmSimulaRec::closeEvent(QCloseEvent* e)
{
    // The module is not deleted with the window, so its data is closed here. Cancelar calls
    // Fecha() alone; on closing, the customer query is closed explicitly as well.
    m_dm->Fecha();
    m_dm->qr_Parceiro->Close();
    QWidget::closeEvent(e);
}
