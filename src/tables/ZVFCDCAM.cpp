/*
 * Edits currency rates in two views that share the date m_data. The month tab has one edit per day
 * for the chosen currency, backed by qrCAM; the day tab is a grid over qrCAMDD with the rates of
 * one day. Leaving a month edit writes its rate to qrCAM through GravaCotacao, and the rows of a
 * day can be edited once BtnPesqClick has opened it. Changes stay pending until BtnOkClick saves
 * the set of the visible tab, or closeEvent saves the month. CarregaMes refills the month edits
 * whenever the currency, month or year changes, and eventFilter handles the keys and the leaving
 * of edits.
 */
#include "ZVFCDCAM.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDCDCAM.h"
#include "ZVUCurrency.h"
#include "ZVUDataSet.h"
#include "ZVUFuncoesForm.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// A static object, so the factory is handed over under the name "frmCambio" during program start,
// before any code here is called.
static TRegistraJanela s_registro("frmCambio", [](QWidget* pai) -> QWidget* { return new TfrmCambio(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }

QToolButton* BotaoCam(QWidget* pai, const QString& texto, const char* nome, const QString& dica = QString())
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The colour comes from the application's palette and not from the widget's own, so passing
// QPalette::Base later brings back the normal background after a grey one.
void PintaCam(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette(w).color(papel));
    w->setPalette(p);
}

// A rate as the day edits show it: four decimals and the decimal comma.
QString TextoCotacao(const Currency& v) { return v.ParaTextoFixo(4, QLatin1Char(',')); }

// Drops the time so that a stored date-time can be compared with a plain day. A value that is no
// date gives an invalid QDate, which CarregaMes skips.
QDate DiaDe(const QVariant& v) { return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate(); }

// Calendar order is required: the combo index plus 1 is taken as the month number, so index 2 is
// March.
const char* const Meses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                             "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
} // namespace

TfrmCambio::TfrmCambio(QWidget* pai) : QWidget(pai), m_dm(new TdmCambio(this))
{
    setObjectName(QStringLiteral("frmCambio"));
    setWindowTitle(S("Cadastro de Câmbio"));
    // Closing destroys the window, so a pointer to it must not be used after a successful close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    pcCambio = new QTabWidget(this);
    pcCambio->setObjectName(QStringLiteral("pcCambio"));
    tsMensal = MontaMensal();
    tsDiario = MontaDiario();
    pcCambio->addTab(tsMensal, QStringLiteral("Mensal"));
    pcCambio->addTab(tsDiario, S("Diário"));
    l->addWidget(pcCambio);
    l->addWidget(MontaBotoes());
    // Runs after the tabs and the button bar were added: the two pages are created without a
    // parent and become descendants of this window only through addTab.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    Conecta();
    // Creation: today, the national currency (code 0) chosen, its month loaded.
    m_data = QDate::currentDate();
    CarregaMoedas();
    CarregaMes();
    {
        QSignalBlocker b(dtdia);
        dtdia->setDate(m_data);
    }
    // Shown: the day view's currencies (all but code 0).
    TZEditorColuna moedas;
    // The CODMOE column picks from qrMoedasDia, with CODTAB as the code and DESMOE as the
    // description.
    moedas.tipo = TZEditorColuna::ecLookup;
    moedas.lookup = m_dm->qrMoedasDia;
    moedas.campoCodigo = QStringLiteral("CODTAB");
    moedas.campoDescricao = QStringLiteral("DESMOE");
    gd_diario->DefineEditorColuna(QStringLiteral("CODMOE"), moedas);
}

// closeEvent closes the tables too; this covers a window destroyed by its parent without being
// closed. m_dm is a child object and still exists here, since children are deleted after this
// body.
TfrmCambio::~TfrmCambio() { m_dm->FechaTabelas(); }

// ------------------------------------------------------------------ screen

QWidget* TfrmCambio::MontaMensal()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsMensal"));
    auto* l = new QVBoxLayout(p);
    auto* topo = new QHBoxLayout;
    cbMoeda = new QComboBox(p);
    cbMoeda->setObjectName(QStringLiteral("cbMoeda"));
    cbMes = new QComboBox(p);
    cbMes->setObjectName(QStringLiteral("cbMes"));
    for (int m = 0; m < 12; ++m)
        cbMes->addItem(S(Meses[m]), m + 1);
    seAno = new QSpinBox(p);
    seAno->setObjectName(QStringLiteral("seAno"));
    seAno->setRange(2000, 2100);
    topo->addWidget(new QLabel(QStringLiteral("Moeda"), p));
    topo->addWidget(cbMoeda, 1);
    topo->addWidget(new QLabel(S("Mês"), p));
    topo->addWidget(cbMes);
    topo->addWidget(new QLabel(QStringLiteral("Ano"), p));
    topo->addWidget(seAno);
    l->addLayout(topo);
    auto* g = new QGridLayout;
    // All 31 edits are made once and CarregaMes hides the surplus ones. Day d sits at index d - 1
    // of meValor and lbDia, and other methods rely on that order.
    for (int d = 1; d <= 31; ++d) {
        auto* rotulo = new QLabel(QString::number(d), p);
        rotulo->setObjectName(QStringLiteral("lbDia%1").arg(d));
        auto* e = new QLineEdit(p);
        e->setObjectName(QStringLiteral("meValor%1").arg(d));
        // meValorExit reads the day of the month back from this property.
        e->setProperty("Tag", d);
        e->setAlignment(Qt::AlignRight);
        // Seven days per line, each label above its edit. Day 10 gives linha 1 and coluna 2, so
        // its label is in grid row 2 and its edit in row 3. The columns do not stand for weekdays.
        const int linha = (d - 1) / 7, coluna = (d - 1) % 7;
        g->addWidget(rotulo, linha * 2, coluna);
        g->addWidget(e, linha * 2 + 1, coluna);
        meValor << e;
        lbDia << rotulo;
    }
    l->addLayout(g);
    l->addStretch();
    return p;
}

QWidget* TfrmCambio::MontaDiario()
{
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("tsDiario"));
    auto* l = new QVBoxLayout(p);
    auto* topo = new QHBoxLayout;
    dtdia = new QDateEdit(p);
    dtdia->setObjectName(QStringLiteral("dtdia"));
    dtdia->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtdia->setCalendarPopup(true);
    UpDown1 = new QWidget(p);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    auto* u = new QHBoxLayout(UpDown1);
    u->setContentsMargins(0, 0, 0, 0);
    btDiaAnterior = BotaoCam(UpDown1, QStringLiteral("<"), "btDiaAnterior");
    btDiaSeguinte = BotaoCam(UpDown1, QStringLiteral(">"), "btDiaSeguinte");
    u->addWidget(btDiaAnterior);
    u->addWidget(btDiaSeguinte);
    BtnPesq = BotaoCam(p, QStringLiteral("&Pesquisar"), "BtnPesq");
    topo->addWidget(new QLabel(QStringLiteral("Dia:"), p));
    topo->addWidget(dtdia);
    topo->addWidget(UpDown1);
    topo->addWidget(BtnPesq);
    topo->addStretch();
    l->addLayout(topo);
    gd_diario = new TZGrade(p);
    gd_diario->setObjectName(QStringLiteral("gd_diario"));
    gd_diario->SetDataSet(m_dm->qrCAMDD);
    gd_diario->SetSelected({QStringLiteral("CODMOE\t20\tMoeda\tF"), QStringLiteral("VLRREF\t14\tValor\tF")});
    // Rows of a day are added through bt_inc, whose handler sets its own condition.
    gd_diario->AllowInsert = false;
    // Marks the value column. The text colour is fixed together with the fill, so the pair does
    // not depend on the colours the cell had before.
    gd_diario->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo.compare(QLatin1String("VLRREF"), Qt::CaseInsensitive) == 0) {
            a.fundo = QApplication::palette().color(QPalette::ToolTipBase);
            a.texto = Qt::black;
        }
    };
    l->addWidget(gd_diario);
    auto* botoes = new QHBoxLayout;
    bt_inc = BotaoCam(p, S("Inclui Cotação"), "bt_inc");
    bt_del = BotaoCam(p, S("Exclui Cotação"), "bt_del");
    botoes->addWidget(bt_inc);
    botoes->addWidget(bt_del);
    botoes->addStretch();
    l->addLayout(botoes);
    // Both stay off until BtnPesqClick has opened a day.
    bt_inc->setEnabled(false);
    bt_del->setEnabled(false);
    return p;
}

QWidget* TfrmCambio::MontaBotoes()
{
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("pnBotoes"));
    auto* l = new QHBoxLayout(barra);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    BtnDesfaz = BotaoCam(barra, QStringLiteral("&Desfaz"), "BtnDesfaz", S("Cancelar edição do registro. Via teclado use Esc"));
    BtnOk = BotaoCam(barra, QStringLiteral("  O&K  "), "BtnOk", S("Confirmar a gravação dos registros. Via teclado use F12"));
    l->addWidget(BtnDesfaz);
    l->addWidget(BtnOk);
    // There is nothing to save or undo at first. GravaCotacao, BtnPesqClick and the change to the
    // day tab enable these two.
    BtnDesfaz->setEnabled(false);
    BtnOk->setEnabled(false);
    return barra;
}

void TfrmCambio::Conecta()
{
    // activated is emitted only for a choice by the user, whereas valueChanged and dateChanged
    // below also fire when code sets the value. That is why code that sets seAno or dtdia blocks
    // their signals first.
    connect(cbMoeda, &QComboBox::activated, this, [this] { cbMoedaCloseUp(); });
    connect(cbMes, &QComboBox::activated, this, [this] { cbMesCloseUp(); });
    connect(seAno, &QSpinBox::valueChanged, this, [this] { seAnoChange(); });
    connect(pcCambio, &QTabWidget::currentChanged, this, [this] { pcCambioChange(); });
    connect(dtdia, &QDateEdit::dateChanged, this, [this] { dtdiaCloseUp(); });
    // The arrows just set the date; dateChanged then runs dtdiaCloseUp, as it does for a date
    // typed or picked.
    connect(btDiaAnterior, &QToolButton::clicked, this, [this] { dtdia->setDate(dtdia->date().addDays(-1)); });
    connect(btDiaSeguinte, &QToolButton::clicked, this, [this] { dtdia->setDate(dtdia->date().addDays(1)); });
    connect(BtnPesq, &QToolButton::clicked, this, [this] { BtnPesqClick(); });
    connect(bt_inc, &QToolButton::clicked, this, [this] { bt_incClick(); });
    connect(bt_del, &QToolButton::clicked, this, [this] { bt_delClick(); });
    connect(BtnDesfaz, &QToolButton::clicked, this, [this] { BtnDesfazClick(); });
    connect(BtnOk, &QToolButton::clicked, this, [this] { BtnOkClick(); });
    // The keys of the window reach it also from controls made later (the grid's cell editors).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* novo) {
        if (novo && isAncestorOf(novo))
            novo->installEventFilter(this);
    });
    // A currency chosen in a row: looked at once the grid has written it.
    m_dm->qrCAMDD->AfterOpen = [this, formato = m_dm->qrCAMDD->AfterOpen](TZQuery& q) {
        if (formato)
            formato(q);
        q.FieldByName(QStringLiteral("CODMOE")).OnChange = [this](TZField&) {
            // Queued because cb_moeCloseUp may cancel or delete the row, which must not happen
            // while its field is still being changed. Qt drops the call if the window is destroyed
            // meanwhile.
            QMetaObject::invokeMethod(this, [this] { cb_moeCloseUp(); }, Qt::QueuedConnection);
        };
    };
    // A new row of the day takes the picked day.
    m_dm->qrCAMDD->OnNewRecord = [this](TZQuery& q) {
        // Midnight of the day, the same form GravaCotacao writes for the month.
        q.FieldByName(QStringLiteral("DATREF")).SetValue(QDateTime(dtdia->date(), QTime(0, 0)));
    };
}

// ------------------------------------------------------------------ month view

void TfrmCambio::CarregaMoedas()
{
    m_dm->AbreMoedas();
    QSignalBlocker b(cbMoeda);
    cbMoeda->clear();
    TZQuery* q = m_dm->qrMoedas;
    int nacional = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString codigo = q->FieldByName(QStringLiteral("CODTAB")).AsString().trimmed();
        // The trimmed code is kept as item data. It is what MoedaEscolhida returns, and the rows
        // of qrCAM are compared with it after being trimmed too.
        cbMoeda->addItem(q->FieldByName(QStringLiteral("DESMOE")).AsString() + QLatin1Char('\t') + codigo, codigo);
        if (codigo == QLatin1String("0"))
            nacional = cbMoeda->count() - 1;
    }
    // Without a national currency in the table, the first one.
    cbMoeda->setCurrentIndex(nacional >= 0 ? nacional : (cbMoeda->count() > 0 ? 0 : -1));
}

// Gives an empty string when the list has no currency.
QString TfrmCambio::MoedaEscolhida() const { return cbMoeda->currentData().toString(); }

bool TfrmCambio::DiarioAtivo() const { return pcCambio->currentWidget() == tsDiario; }

// Refills the month tab from the database query for the month of m_data and the chosen currency.
// Callers must set m_data first; the combo and the spin box are only brought into line with it.
void TfrmCambio::CarregaMes()
{
    // In the day view the two buttons are left alone, since a change of day can bring the control
    // here as well.
    if (!DiarioAtivo()) {
        BtnDesfaz->setEnabled(false);
        BtnOk->setEnabled(false);
    }
    {
        // Without the blockers, setting the year would call seAnoChange from inside this method.
        QSignalBlocker b1(cbMes), b2(seAno);
        cbMes->setCurrentIndex(m_data.month() - 1);
        seAno->setValue(m_data.year());
    }
    // The last day is the day before the first of the next month: for February 2024, 1 March minus
    // one day is the 29th, so the edits 30 and 31 are hidden.
    const int dias = QDate(m_data.year(), m_data.month(), 1).addMonths(1).addDays(-1).day();
    const bool nacional = MoedaEscolhida() == QLatin1String("0");
    for (int d = 1; d <= 31; ++d) {
        QLineEdit* e = meValor[d - 1];
        e->setVisible(d <= dias);
        lbDia[d - 1]->setVisible(d <= dias);
        e->clear();
        // meValorExit takes a blank edit with this flag set as a rate removed by the user, so an
        // edit blanked by the program must not carry it.
        e->setModified(false);
        // Code 0 is the national currency; its edits are greyed and take no typing, though stored
        // rates would still be displayed.
        e->setEnabled(!nacional);
        PintaCam(e, nacional ? QPalette::Button : QPalette::Base);
    }
    m_dm->AbreMes(m_data.toString(QStringLiteral("MM/yyyy")));
    TZQuery* q = m_dm->qrCAM;
    // The columns are looked up once and the rows read by index, so the loop does not move the
    // current record.
    const int moe = q->IndiceCampo(QStringLiteral("CODMOE")), dat = q->IndiceCampo(QStringLiteral("DATREF")),
              vlr = q->IndiceCampo(QStringLiteral("VLRREF"));
    for (int r = 0; r < q->RecordCount(); ++r) {
        // Rows of other currencies in qrCAM are passed over.
        if (q->ValorLinha(r, moe).toString().trimmed() != MoedaEscolhida())
            continue;
        const QDate dia = DiaDe(q->ValorLinha(r, dat));
        // A rate dated the 15th goes to meValor[14].
        if (dia.isValid())
            meValor[dia.day() - 1]->setText(TextoCotacao(CurrencyDeVariant(q->ValorLinha(r, vlr))));
    }
}

// Brings one day's rate into qrCAM as a pending change. With a row for that currency and day, a
// text updates it and a blank deletes it; without one, a text appends a row and a blank changes
// nothing.
void TfrmCambio::GravaCotacao(const QString& moeda, const QString& valor, const QDate& data)
{
    TZQuery* q = m_dm->qrCAM;
    const int moe = q->IndiceCampo(QStringLiteral("CODMOE")), dat = q->IndiceCampo(QStringLiteral("DATREF"));
    int linha = -1;
    // The search ends at the first match, and linha stays -1 when there is none.
    for (int r = 0; r < q->RecordCount() && linha < 0; ++r)
        if (q->ValorLinha(r, moe).toString().trimmed() == moeda && DiaDe(q->ValorLinha(r, dat)) == data)
            linha = r;
    const bool informado = !valor.trimmed().isEmpty();
    // Writes to the current record, so it is called only after Edit or Append and before Post.
    const auto poeValor = [&] { q->FieldByName(QStringLiteral("VLRREF")).SetAsCurrency(Currency::DoTexto(valor)); };
    if (linha >= 0) {
        // ValorLinha counts rows from 0 and SetRecNo from 1, so row 4 is record 5.
        q->SetRecNo(linha + 1);
        if (informado) {
            q->Edit();
            poeValor();
            q->Post();
        } else {
            q->Delete();
        }
    } else if (informado) {
        q->Append();
        q->FieldByName(QStringLiteral("CODMOE")).SetValue(moeda.toLongLong());
        q->FieldByName(QStringLiteral("DATREF")).SetValue(QDateTime(data, QTime(0, 0)));
        poeValor();
        q->Post();
    }
    // A rate typed, or one dropped that was pending to be kept, is saved with O&K.
    if (informado || q->UpdatesPending()) {
        BtnDesfaz->setEnabled(true);
        BtnOk->setEnabled(true);
    }
}

void TfrmCambio::cbMoedaCloseUp()
{
    try {
        CarregaMes();
    } catch (const std::exception&) {
    }
}

void TfrmCambio::cbMesCloseUp()
{
    const int mes = cbMes->currentIndex() + 1;
    // No month chosen, or the one already shown: returning here avoids reloading the edits.
    if (mes < 1 || mes == m_data.month())
        return;
    // The day is cut to the length of the new month, as QDate would otherwise be invalid: from 31
    // January to April gives 30 April.
    const int dia = std::min(m_data.day(), QDate(m_data.year(), mes, 1).daysInMonth());
    m_data = QDate(m_data.year(), mes, dia);
    CarregaMes();
}

void TfrmCambio::seAnoChange()
{
    const int ano = seAno->value();
    // Stops when the year is already the one in m_data, so the month is not read again for
    // nothing.
    if (ano == m_data.year())
        return;
    // 29 February in a common year is the 28th.
    m_data = QDate(ano, m_data.month(), std::min(m_data.day(), QDate(ano, m_data.month(), 1).daysInMonth()));
    CarregaMes();
}

// Takes over what was typed in a day edit. Valid text is rewritten in the standard form and
// stored, invalid text is reported and cleared, and a blank removes the rate only if the user
// emptied the edit.
void TfrmCambio::meValorExit(QLineEdit* edit)
{
    const QString texto = edit->text().trimmed();
    // The flag has to be read before the next line resets it; it is the only thing that tells an
    // emptied edit from one that was blank all along.
    const bool esvaziado = texto.isEmpty() && edit->isModified();
    edit->setModified(false);
    if (!texto.isEmpty()) {
        Currency valor;
        if (!Currency::Converte(texto, valor)) {
            MostraMensagem(S("Valor do Câmbio Inválido"), QStringLiteral("Erro"), 0);
            edit->clear();
            return;
        }
        // A rate of 5.1 is shown as 5,1000, and GravaCotacao below receives this text rather than
        // the one typed.
        edit->setText(TextoCotacao(valor));
    }
    // Moving through blank days writes nothing and leaves the save button as it was.
    if (texto.isEmpty() && !esvaziado)
        return;
    // The Tag supplies the day, m_data the month and year: Tag 15 with m_data on 3 March 2024
    // gives 15 March 2024.
    const int dia = edit->property("Tag").toInt();
    GravaCotacao(MoedaEscolhida(), edit->text(), QDate(m_data.year(), m_data.month(), dia));
}

// The focused day edit, left by a command, is taken as if left.
void TfrmCambio::GravaEdicaoDoDia()
{
    // F12 and a click on a QToolButton do not move the focus, so the edit gets no FocusOut and its
    // text would otherwise miss the save.
    for (QLineEdit* e : meValor)
        if (e->hasFocus() && e->isModified())
            meValorExit(e);
}

// ------------------------------------------------------------------ day view

void TfrmCambio::pcCambioChange()
{
    if (!DiarioAtivo())
        return;
    {
        // m_data is already right here, so the date edit is updated without running dtdiaCloseUp.
        QSignalBlocker b(dtdia);
        dtdia->setDate(m_data);
    }
    // Enabled before a day is open as well. In that state BtnOkClick returns false and
    // BtnDesfazClick reloads the month.
    BtnDesfaz->setEnabled(true);
    BtnOk->setEnabled(true);
}

void TfrmCambio::dtdiaCloseUp()
{
    const QDate d = dtdia->date();
    // The month edits are refilled only when the month or year differs: from 31 January to 1
    // February they are, from the 10th to the 11th they are not.
    const bool outroMes = d.year() != m_data.year() || d.month() != m_data.month();
    m_data = d;
    if (outroMes)
        CarregaMes();
}

// While a day is open its date controls are locked. OnNewRecord and ConfereDia stamp rows with
// dtdia->date(), so the date must remain the one the rows were opened for.
void TfrmCambio::HabilitaPesquisa(bool pesquisa)
{
    BtnPesq->setEnabled(pesquisa);
    dtdia->setEnabled(pesquisa);
    UpDown1->setEnabled(pesquisa);
    bt_inc->setEnabled(!pesquisa);
    bt_del->setEnabled(!pesquisa);
}

void TfrmCambio::BtnPesqClick()
{
    // The day is opened before the controls switch, so an exception here leaves the search
    // controls enabled.
    m_dm->AbreDia(dtdia->date().toString(QStringLiteral("dd/MM/yyyy")));
    BtnDesfaz->setEnabled(true);
    BtnOk->setEnabled(true);
    HabilitaPesquisa(false);
}

void TfrmCambio::bt_incClick()
{
    TZQuery* q = m_dm->qrCAMDD;
    // Appends only to an open day that already has at least one row.
    if (q->Active() && q->RecordCount() > 0)
        q->Append();
}

void TfrmCambio::bt_delClick()
{
    TZQuery* q = m_dm->qrCAMDD;
    // The row leaves the day's list; BtnDesfazClick can still take this back with CancelUpdates
    // before the day is saved.
    if (q->Active() && !q->IsEmpty())
        q->Delete();
}

// A currency already present on the day: the row being edited goes.
void TfrmCambio::cb_moeCloseUp()
{
    TZQuery* q = m_dm->qrCAMDD;
    // This runs from the event queue, so the day may have been closed since the currency was
    // changed; a RecNo below 1 means there is no current row.
    if (!q->Active() || q->RecNo() < 1)
        return;
    const QString escolhida = q->FieldByName(QStringLiteral("CODMOE")).AsString().trimmed();
    if (escolhida.isEmpty())
        return;
    // RecNo starts at 1 and the row index at 0, hence the subtraction.
    const int moe = q->IndiceCampo(QStringLiteral("CODMOE")), atual = q->RecNo() - 1;
    // Starts at 1 for the current row, which the loop skips; a single other row with the same
    // currency makes it 2 and triggers the notice.
    int vezes = 1;
    for (int r = 0; r < q->RecordCount(); ++r)
        if (r != atual && q->ValorLinha(r, moe).toString().trimmed() == escolhida)
            ++vezes;
    if (vezes <= 1)
        return;
    MostraMensagem(S("Já Esiste cotação para esta moeda nesta data"), QStringLiteral("Aviso"), 1);
    // A rate read from the database is not dropped by a wrong pick: its currency goes back as
    // read (deleting it would delete the stored rate at the next O&K). A new row, or a stored one
    // already back on its own currency, goes.
    TZField& moeda = q->FieldByName(QStringLiteral("CODMOE"));
    // A row counts as read only if it is neither being inserted nor posted as new and still
    // unsaved.
    const bool lida = q->State() != TZDataSetState::dsInsert && q->UpdateStatus() != TZUpdateStatus::usInserted;
    if (lida && moeda.OldValue() != moeda.Value()) {
        // A row already posted must be put back in edit mode before its field can be written.
        if (q->State() == TZDataSetState::dsBrowse)
            q->Edit();
        // After this the value equals OldValue, so another pass over the same row takes the
        // deleting branch below instead of restoring it again.
        moeda.SetValue(moeda.OldValue());
        q->Post();
    } else if (q->State() == TZDataSetState::dsInsert) {
        q->Cancel();
    } else {
        q->Delete();
    }
    gd_diario->setFocus();
}

// The rows of the day: a currency and a value each; one without a day takes the picked one.
bool TfrmCambio::ConfereDia()
{
    TZQuery* q = m_dm->qrCAMDD;
    // Posts the row in progress so that the loop checks it with the values just typed.
    if (q->State() != TZDataSetState::dsBrowse)
        q->Post();
    // The complaints of the whole day are gathered and shown in one message; a row lacking both
    // currency and value adds two lines.
    QString mensagens;
    for (int r = 1; r <= q->RecordCount(); ++r) {
        q->SetRecNo(r);
        if (q->FieldByName(QStringLiteral("CODMOE")).IsNull())
            mensagens += QStringLiteral("Informe a Moeda\r");
        if (q->FieldByName(QStringLiteral("VLRREF")).IsNull())
            mensagens += QStringLiteral("Informe o Valor\r");
        if (q->FieldByName(QStringLiteral("DATREF")).IsNull()) {
            q->Edit();
            q->FieldByName(QStringLiteral("DATREF")).SetValue(QDateTime(dtdia->date(), QTime(0, 0)));
            q->Post();
        }
    }
    if (mensagens.isEmpty())
        return true;
    MostraMensagem(mensagens, QStringLiteral("Aviso"), 1);
    return false;
}

// ------------------------------------------------------------------ commands

bool TfrmCambio::BtnOkClick()
{
    // The order counts: the focused day edit goes to qrCAM first, then pending editing is dealt
    // with, and only then is an unfinished record posted. Saving earlier would leave the last
    // typing out.
    GravaEdicaoDoDia();
    GravaEdicaoPendente(this);
    TZQuery* mes = m_dm->qrCAM;
    if (mes->Active() && mes->State() != TZDataSetState::dsBrowse)
        mes->Post();
    // The visible tab decides which set is saved. The day must be open and pass ConfereDia; the
    // month is written only if it has pending changes.
    const bool diario = DiarioAtivo();
    if (diario) {
        if (!m_dm->qrCAMDD->Active())
            return false;
        if (!ConfereDia())
            return false;
    }
    try {
        if (diario)
            m_dm->GravaDia();
        else if (mes->Active() && mes->UpdatesPending())
            m_dm->GravaMes();
    } catch (const std::exception& e) {
        // The database was rolled back: the rates stay pending, and the user is told why.
        const auto* x = dynamic_cast<const Exception*>(&e);
        MostraMensagem(x ? x->Message() : QString::fromUtf8(e.what()), QStringLiteral("Erro"), 0);
        return false;
    }
    BtnDesfaz->setEnabled(false);
    BtnOk->setEnabled(false);
    // The day is closed after a save, so Pesquisar has to be used again before more of its rows
    // can be edited.
    HabilitaPesquisa(true);
    bt_inc->setEnabled(false);
    bt_del->setEnabled(false);
    m_dm->qrCAMDD->Close();
    return true;
}

void TfrmCambio::BtnDesfazClick()
{
    TZQuery* dia = m_dm->qrCAMDD;
    // What is undone depends on whether a day is open, not on the visible tab.
    if (dia->Active()) {
        // The row in edition is cancelled before CancelUpdates drops the changes already posted.
        if (dia->State() != TZDataSetState::dsBrowse)
            dia->Cancel();
        dia->CancelUpdates();
        dia->Close();
    } else {
        // Reads the month again, which replaces the contents of the edits; in the month view it
        // also disables both buttons.
        CarregaMes();
    }
    HabilitaPesquisa(true);
}

// ------------------------------------------------------------------ keys and closing

bool TfrmCambio::eventFilter(QObject* alvo, QEvent* ev)
{
    auto* w = qobject_cast<QWidget*>(alvo);
    if (ev->type() == QEvent::FocusOut && w) {
        const auto razao = static_cast<QFocusEvent*>(ev)->reason();
        auto* e = qobject_cast<QLineEdit*>(w);
        // Losing focus to another window, such as a message box, or to a popup menu is not leaving
        // the edit. Otherwise half-typed text would be checked and stored at that moment.
        if (e && meValor.contains(e) && razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            meValorExit(e);
    }
    // Keys of widgets that belong to another top-level window are left alone.
    if (ev->type() == QEvent::KeyPress && w && w->window() == window()) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // The point is swallowed in the controls of this window; rates are shown with a decimal
        // comma.
        if (k->text() == QLatin1String("."))
            return true;
        const int tecla = k->key();
        // Caught here, before the focused control can use these keys for itself, and passed to the
        // window's own handler.
        if (tecla == Qt::Key_F12 || tecla == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        // True for the grid, its direct children such as the viewport, and their children, where
        // cell editors live. Enter is left to the grid there.
        const bool naGrade = qobject_cast<TZGrade*>(w) || (w->parentWidget() && qobject_cast<TZGrade*>(w->parentWidget()))
                             || (w->parentWidget() && qobject_cast<TZGrade*>(w->parentWidget()->parentWidget()));
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !naGrade) {
            // Enter works like Tab: the focus moves on, and the FocusOut this causes makes a day
            // edit store its rate.
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, ev);
}

void TfrmCambio::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        // F12 does nothing while there is nothing to confirm, but the key is still consumed.
        if (BtnOk->isEnabled())
            BtnOkClick();
        return;
    case Qt::Key_Escape:
        // Esc undoes while BtnDesfaz is enabled and closes the window otherwise. In the month view
        // an undo disables the button, so a second Esc closes.
        if (BtnDesfaz->isEnabled())
            BtnDesfazClick();
        else
            FechaForm(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

void TfrmCambio::closeEvent(QCloseEvent* e)
{
    // Done before the test for pending changes, so a rate typed just before closing is part of the
    // question.
    GravaEdicaoDoDia();
    TZQuery* mes = m_dm->qrCAM;
    // With no pending month rates no question is asked. Any answer other than Yes lets the window
    // close without saving them.
    if (mes->Active() && mes->UpdatesPending()
        && MostraMensagem(S("Confirmar as alterações?"), QStringLiteral("Aviso"), 3) == idYes) {
        // The question is about the month's rates: they are saved whichever view is shown, and
        // a failed save keeps the window and the rates.
        try {
            m_dm->GravaMes();
        } catch (const std::exception& x) {
            const auto* ex = dynamic_cast<const Exception*>(&x);
            MostraMensagem(ex ? ex->Message() : QString::fromUtf8(x.what()), QStringLiteral("Erro"), 0);
            // Ignoring the event stops the close and, with WA_DeleteOnClose set, the destruction
            // of the window.
            e->ignore();
            return;
        }
    }
    m_dm->FechaTabelas();
    QWidget::closeEvent(e);
}
