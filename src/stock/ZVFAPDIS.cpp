/*
 * Lets the user search the stock distributions between two branches, mark rows in a grid and turn
 * the marked ones into an order. The ticked boxes become a filter for the data module, whose
 * dataset feeds the grid; on each row APLICA holds the mark ("T" or "F") and FLGEST tells whether
 * the row may still be changed ("A"). The form alternates between a search state and a list state,
 * which decide the buttons and shortcut keys that work. Processing collects the marked rows, asks
 * for an order number and generates the order, then returns to the search state.
 */
#include "ZVFAPDIS.h"

#include "ZVCGrade.h"
#include "ZVDAPDIS.h"
#include "ZVDDOMIN.h"
#include "ZVFLCCLA.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUZelvarException.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Runs during static initialisation, so the window can be created by name without any other code
// calling this constructor. A form created this way gets no data module and makes its own.
static TRegistraJanela s_registro("frmAplicaDistribuicao", [](QWidget* pai) { return new TfrmAplicaDistribuicao(pai); });

namespace {
QString S(const char* t) { return QString::fromUtf8(t); }
QColor FaceBotao() { return QApplication::palette().color(QPalette::Button); }
// A combo without a selection gives an empty string, which the callers test as "not informed".
QString Codigo(const QComboBox* c) { return c->currentIndex() < 0 ? QString() : c->currentData().toString(); }
void Aviso(const QString& texto, const QString& titulo = QStringLiteral("Aviso")) { MostraMensagem(texto, titulo, 1); }
void Pinta(QWidget* w, bool habilitado, const QColor& cor)
{
    w->setEnabled(habilitado);
    QPalette p = w->palette();
    // The colour passed in matters only for an enabled field; a disabled one takes the button
    // colour, so it looks like part of the form.
    p.setColor(QPalette::Base, habilitado ? cor : FaceBotao());
    w->setPalette(p);
}
QComboBox* Lista(QWidget* pai, const QString& nome)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}
QCheckBox* Caixa(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    return c;
}
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}
// Pairs DisableControls with EnableControls by scope, so the grid is connected again even when an
// Edit or Post throws halfway through a loop.
struct SemControles {
    TZQuery* q;
    explicit SemControles(TZQuery* d) : q(d) { q->DisableControls(); }
    ~SemControles() { q->EnableControls(); }
};
// The list seen through its marked rows, with the grid's controls off, while it lives.
struct SoMarcados {
    TZQuery* q;
    explicit SoMarcados(TZQuery* d) : q(d)
    {
        // The controls go off before the filter is applied, so the grid does not follow the change
        // of visible rows.
        q->DisableControls();
        q->OnFilterRecord = [](TZQuery& l) { return l.FieldByName(QStringLiteral("APLICA")).AsString() == QLatin1String("T"); };
        q->SetFiltered(true);
    }
    ~SoMarcados()
    {
        // Undone in reverse: the filter is lifted while its function is still set, and the grid
        // comes back only when the full list is visible again.
        q->SetFiltered(false);
        q->OnFilterRecord = nullptr;
        q->EnableControls();
    }
    // A copy would lift the filter and enable the controls a second time when it is destroyed, so
    // copying is forbidden.
    SoMarcados(const SoMarcados&) = delete;
    SoMarcados& operator=(const SoMarcados&) = delete;
};
} // namespace

// A data module passed in keeps its own owner and may outlive the form; one made here is a child
// of the form.
TfrmAplicaDistribuicao::TfrmAplicaDistribuicao(QWidget* pai, TdmAplicaDistribuicao* dm)
    : QWidget(pai), m_dm(dm ? dm : new TdmAplicaDistribuicao(this))
{
    setObjectName(QStringLiteral("frmAplicaDistribuicao"));
    setWindowTitle(S("Distribuição de Estoque - Aplicar"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The screen must be built first, since EstadoPesquisa works on buttons that MontaTela
    // creates.
    MontaTela();
    EstadoPesquisa();
}

TfrmAplicaDistribuicao::~TfrmAplicaDistribuicao()
{
    // The grid is detached first because a data module made by the form was added as a child
    // before the grid, and Qt deletes children in that order. The handlers are cleared because
    // they capture this form, and a data module passed in would otherwise go on calling them after
    // the form is gone.
    gd->SetDataSet(nullptr);
    m_dm->qrDin_Distribuicao->AfterScroll = m_dm->qrDin_Distribuicao->BeforeEdit = nullptr;
    m_dm->qrDin_Distribuicao->OnFilterRecord = nullptr;
}

QCheckBox* TfrmAplicaDistribuicao::CheckClasse(int n) const
{
    // Expects n from 1 to 4; any other number falls through to the fourth one. ComboClasse and
    // TextoClasse follow the same rule.
    return n == 1 ? ckClasse1 : n == 2 ? ckClasse2 : n == 3 ? ckClasse3 : ckClasse4;
}
QComboBox* TfrmAplicaDistribuicao::ComboClasse(int n) const
{
    return n == 1 ? cbClasse1 : n == 2 ? cbClasse2 : n == 3 ? cbClasse3 : cbClasse4;
}
QLabel* TfrmAplicaDistribuicao::TextoClasse(int n) const
{
    return n == 1 ? DBTextClass1 : n == 2 ? DBTextClass2 : n == 3 ? DBTextClass3 : DBTextClass4;
}

// Builds the filters on the left and the grid with its buttons on the right. Signals are connected
// after the widgets exist, and the dataset handlers come last because they use the finished grid.
void TfrmAplicaDistribuicao::MontaTela()
{
    auto* raiz = new QHBoxLayout(this);
    auto* filtros = new QVBoxLayout;
    auto grupo = [this, filtros](const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        filtros->addWidget(g);
        return g;
    };
    auto* gOri = grupo(S("Filial de Origem"));
    cbFilialOrigem = Lista(gOri, QStringLiteral("cbFilialOrigem"));
    (new QVBoxLayout(gOri))->addWidget(cbFilialOrigem);
    auto* gDes = grupo(S("Filial de Destino"));
    cbfilialdestino = Lista(gDes, QStringLiteral("cbfilialdestino"));
    (new QVBoxLayout(gDes))->addWidget(cbfilialdestino);

    auto* gData = grupo(S("Data"));
    auto* ld = new QHBoxLayout(gData);
    ck_data = Caixa(gData, QStringLiteral("ck_data"), QString());
    dt_data = new QDateEdit(gData);
    dt_data->setObjectName(QStringLiteral("dt_data"));
    dt_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum date stands for "no date": Qt shows the special text, a blank, when the field is
    // at its minimum, and btPesquisarClick rejects that value.
    dt_data->setMinimumDate(QDate(1899, 12, 30));
    dt_data->setSpecialValueText(QStringLiteral(" "));
    dt_data->setDate(QDate::currentDate());
    dt_data->setCalendarPopup(true);
    ld->addWidget(ck_data);
    ld->addWidget(dt_data, 1);

    auto* gSit = grupo(S("Situação"));
    auto* ls = new QHBoxLayout(gSit);
    ck_situacao = Caixa(gSit, QStringLiteral("ck_situacao"), QString());
    cbSituacao = Lista(gSit, QStringLiteral("cbSituacao"));
    // The order of the two entries is part of the logic: btPesquisarClick translates index 0 to
    // "A" and index 1 to "T".
    cbSituacao->addItems({QStringLiteral("A Trasnferir"), QStringLiteral("Transferidos")});
    cbSituacao->setCurrentIndex(-1);
    ls->addWidget(ck_situacao);
    ls->addWidget(cbSituacao, 1);

    auto* gCla = grupo(QString());
    gCla->setObjectName(QStringLiteral("gbClassificacao"));
    auto* lc = new QGridLayout(gCla);
    ckClasse = Caixa(gCla, QStringLiteral("ckClasse"), S("Classificação"));
    cbFilcla = Lista(gCla, QStringLiteral("cbFilcla"));
    edSeqcla = new QLineEdit(gCla);
    edSeqcla->setObjectName(QStringLiteral("edSeqcla"));
    btSeqcla = new QToolButton(gCla);
    btSeqcla->setObjectName(QStringLiteral("btSeqcla"));
    btSeqcla->setText(QStringLiteral("..."));
    edDescla = new QLineEdit(gCla);
    edDescla->setObjectName(QStringLiteral("edDescla"));
    edDescla->setReadOnly(true);
    lc->addWidget(ckClasse, 0, 0, 1, 3);
    lc->addWidget(cbFilcla, 1, 0);
    lc->addWidget(edSeqcla, 1, 1);
    lc->addWidget(btSeqcla, 1, 2);
    lc->addWidget(edDescla, 2, 0, 1, 3);

    auto* gGru = grupo(S("Grupos e Classes"));
    auto* lg = new QGridLayout(gGru);
    ckDepto = Caixa(gGru, QStringLiteral("ckDepto"), S("Departamento"));
    cbDepto = Lista(gGru, QStringLiteral("cbDepto"));
    lg->addWidget(ckDepto, 0, 0);
    lg->addWidget(cbDepto, 0, 1);
    // Addresses of the member pointers, so that one loop can create the widgets and store them in
    // their named fields. For i = 0 it fills ckClasse1, DBTextClass1 and cbClasse1 and puts them
    // on grid row 1, below the department.
    QCheckBox** cks[] = {&ckClasse1, &ckClasse2, &ckClasse3, &ckClasse4};
    QComboBox** cbs[] = {&cbClasse1, &cbClasse2, &cbClasse3, &cbClasse4};
    QLabel** txs[] = {&DBTextClass1, &DBTextClass2, &DBTextClass3, &DBTextClass4};
    for (int i = 0; i < 4; ++i) {
        auto* linha = new QHBoxLayout;
        *cks[i] = Caixa(gGru, QStringLiteral("ckClasse%1").arg(i + 1), QString());
        *txs[i] = new QLabel(gGru);
        (*txs[i])->setObjectName(QStringLiteral("DBTextClass%1").arg(i + 1));
        (*txs[i])->installEventFilter(this);
        linha->addWidget(*cks[i]);
        linha->addWidget(*txs[i], 1);
        lg->addLayout(linha, i + 1, 0);
        *cbs[i] = Lista(gGru, QStringLiteral("cbClasse%1").arg(i + 1));
        lg->addWidget(*cbs[i], i + 1, 1);
    }
    btPesquisar = Botao(this, "btPesquisar", S("&Pesquisar"));
    btPesquisar->setToolTip(S("Pesquisa as movimentações. Via teclado use F4"));
    filtros->addWidget(btPesquisar);
    filtros->addStretch();
    raiz->addLayout(filtros);

    auto* direita = new QVBoxLayout;
    gd = new TZGrade(this);
    gd->setObjectName(QStringLiteral("gd"));
    gd->AllowInsert = false;
    gd->AllowDelete = false;
    // Each text is split by tabs, starting with field name, a number and the caption. APLICA is
    // the only column with F in the fourth part, and the two user columns share the fifth part
    // "Usuário".
    gd->SetSelected({S("APLICA\t1\tAplicar\tF"), S("STATUS\t12\tStatus\tT"), S("QTDMOV\t10\tQuantidade\tT"),
                     S("DATOPE\t18\tData\tT"), S("USUGER\t10\tGerou\tT\tUsuário"), S("USUAPL\t10\tAplicou\tT\tUsuário"),
                     S("REFPRO\t20\tReferência\tT"), S("DESMAT\t30\tDescrição\tT"), S("ITEDIV\t10\tItem de Divisão\tT"),
                     S("ITESUB\t10\tItem de Sub-divisão\tT"), S("NOMDIV\t20\tDivisão\tT"), S("NOMSUB\t20\tSub-divisão\tT"),
                     S("NOMCLI\t64\tNome/Razão Social\tT"), S("ULTNOM\t30\tSobrenome/Fantasia\tT"),
                     S("ENDERECO\t4\tEndereço\tT")});
    gd->SetDataSet(m_dm->qrDin_Distribuicao);
    gd->DefineColunaMarca(QStringLiteral("APLICA"));
    direita->addWidget(gd, 1);
    auto* botoes = new QHBoxLayout;
    bt_InvSel = Botao(this, "bt_InvSel", S("Inverter seleção"));
    bt_MarSel = Botao(this, "bt_MarSel", S("Marcar todos"));
    bt_DesSel = Botao(this, "bt_DesSel", S("Desmarcar todos"));
    btDesfaz = Botao(this, "btDesfaz", S("&Cancelar"));
    btDesfaz->setToolTip(S("Cancela a lista. Via teclado use Esc"));
    btOk = Botao(this, "btOk", S("P&rocessar"));
    btOk->setToolTip(S("Gera o pedido das movimentações marcadas. Via teclado use F12"));
    for (QPushButton* b : {bt_InvSel, bt_MarSel, bt_DesSel})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btDesfaz);
    botoes->addWidget(btOk);
    direita->addLayout(botoes);
    raiz->addLayout(direita, 1);
    resize(1100, 600);

    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(bt_InvSel, &QPushButton::clicked, this, [this] { bt_InvSelClick(); });
    connect(bt_MarSel, &QPushButton::clicked, this, [this] { bt_MarSelClick(); });
    connect(bt_DesSel, &QPushButton::clicked, this, [this] { bt_DesSelClick(); });
    connect(btSeqcla, &QToolButton::clicked, this, [this] { edSeqclaCustomDlg(); });
    // Qt emits editingFinished on Enter as well as when the field loses the focus, so either one
    // starts the lookup.
    connect(edSeqcla, &QLineEdit::editingFinished, this, [this] { edSeqclaExit(); });
    connect(ck_data, &QCheckBox::toggled, this, [this](bool c) { Pinta(dt_data, c, QColor(0xFF, 0xFF, 0xE1)); });
    connect(ck_situacao, &QCheckBox::toggled, this, [this](bool c) { Pinta(cbSituacao, c, QColor(0xFF, 0xFF, 0xE1)); });
    connect(ckDepto, &QCheckBox::toggled, this, [this] { HabilitaDepartamento(); });
    connect(ckClasse, &QCheckBox::toggled, this, [this] { HabilitaClassificacao(); });
    for (int n = 1; n <= 4; ++n)
        connect(CheckClasse(n), &QCheckBox::toggled, this, [this, n] { HabilitaClasse(n); });
    // A toggled signal comes only when a box changes, so the initial disabled look of the filters
    // has to be set by hand here and in the calls below.
    Pinta(dt_data, false, Qt::white);
    Pinta(cbSituacao, false, Qt::white);
    HabilitaDepartamento();
    HabilitaClassificacao();
    for (int n = 1; n <= 4; ++n)
        HabilitaClasse(n);

    TZQuery* q = m_dm->qrDin_Distribuicao;
    q->AfterScroll = [this](TZQuery&) { LinhaAlterada(); };
    // EAbort stops the edit of any row that is not in state "A". Marca skips those rows before
    // calling Edit, otherwise the first one would end its loop.
    q->BeforeEdit = [](TZQuery& d) {
        if (d.FieldByName(QStringLiteral("FLGEST")).AsString() != QLatin1String("A"))
            throw EAbort(QString());
    };
    // A row in state "T" is painted grey across all its columns. In the other rows only APLICA
    // keeps its normal colour, which shows it as the column to click.
    gd->OnCalcCellColors = [this](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        const QString estado = m_dm->qrDin_Distribuicao->FieldByName(QStringLiteral("FLGEST")).AsString();
        if (estado == QLatin1String("T")) {
            a.fundo = FaceBotao();
            a.texto = QColor(Qt::black);
        } else if (campo.compare(QStringLiteral("APLICA"), Qt::CaseInsensitive) != 0) {
            a.fundo = FaceBotao();
        }
    };
}

void TfrmAplicaDistribuicao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A window can receive several show events, for example when it is hidden and shown again.
    // Loading the lists each time would wipe the choices already made.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow();
    }
}

void TfrmAplicaDistribuicao::FormShow()
{
    for (QComboBox* c : {cbFilialOrigem, cbfilialdestino, cbFilcla}) {
        PreencheComboDominio(c, 31);
        // Filling a combo may leave an entry selected; index -1 makes the user choose, and the
        // search checks depend on it.
        c->setCurrentIndex(-1);
    }
    PreencheComboDominio(cbDepto, 4);
    cbDepto->setCurrentIndex(-1);
    for (int n = 1; n <= 4; ++n) {
        // The domains of the classes count from 0, so class 1 uses domain 0 and class 4 uses
        // domain 3.
        PreencheComboDominio(ComboClasse(n), n - 1);
        ComboClasse(n)->setCurrentIndex(-1);
    }
    m_dm->AbreConfiguracao();
    for (int n = 1; n <= 4; ++n) {
        TextoClasse(n)->setText(m_dm->Classe(n));
        // A class that is not configured cannot be ticked, so its combo stays disabled and the
        // search leaves it out.
        CheckClasse(n)->setEnabled(m_dm->ClasseConfigurada(n));
    }
    if (auto* g = findChild<QGroupBox*>(QStringLiteral("gbClassificacao")))
        g->setTitle(m_dm->NomeClassificacao());
}

void TfrmAplicaDistribuicao::closeEvent(QCloseEvent* e)
{
    m_dm->qrDin_Distribuicao->Close();
    m_dm->qrCFG->Close();
    QWidget::closeEvent(e);
}

void TfrmAplicaDistribuicao::HabilitaDepartamento()
{
    // Unticking discards the choice, so ticking the box again starts empty and the search asks for
    // a new selection. HabilitaClasse and HabilitaClassificacao behave alike.
    if (!ckDepto->isChecked())
        cbDepto->setCurrentIndex(-1);
    Pinta(cbDepto, ckDepto->isChecked(), Qt::white);
}

void TfrmAplicaDistribuicao::HabilitaClasse(int n)
{
    if (!CheckClasse(n)->isChecked())
        ComboClasse(n)->setCurrentIndex(-1);
    Pinta(ComboClasse(n), CheckClasse(n)->isChecked(), Qt::white);
}

void TfrmAplicaDistribuicao::HabilitaClassificacao()
{
    const bool c = ckClasse->isChecked();
    if (!c) {
        cbFilcla->setCurrentIndex(-1);
        edSeqcla->clear();
        edDescla->clear();
    }
    Pinta(cbFilcla, c, Qt::white);
    Pinta(edSeqcla, c, Qt::white);
    btSeqcla->setEnabled(c);
}

bool TfrmAplicaDistribuicao::eventFilter(QObject* objeto, QEvent* evento)
{
    // Makes the class label act as the text of its check box, which was created without one.
    // toggle() emits the same signal as a click on the box, so HabilitaClasse runs too; a disabled
    // box is left alone. The event still goes on to the label.
    if (evento->type() == QEvent::MouseButtonRelease)
        for (int n = 1; n <= 4; ++n)
            if (objeto == TextoClasse(n) && CheckClasse(n)->isEnabled())
                CheckClasse(n)->toggle();
    return QWidget::eventFilter(objeto, evento);
}

void TfrmAplicaDistribuicao::CarregaDescricaoClassificacao(const QString& filial, const QString& sequencia)
{
    edDescla->setText(m_dm->DescricaoClassificacao(filial, sequencia));
}

void TfrmAplicaDistribuicao::edSeqclaCustomDlg()
{
    QString filial, sequencia;
    // Both strings are passed by reference and read back afterwards. An unknown branch makes
    // findData return -1, which clears the combo.
    CriaFrmlccla()->LocalizaClassificacao(filial, sequencia);
    cbFilcla->setCurrentIndex(cbFilcla->findData(filial));
    // The sequence takes the same form that btPesquisarClick gives to the filter, so the text
    // shown and the key searched agree.
    edSeqcla->setText(sequencia.isEmpty() ? QString() : PreencheEsquerda(sequencia.trimmed(), QLatin1Char(' '), 10));
    CarregaDescricaoClassificacao(filial, edSeqcla->text());
}

void TfrmAplicaDistribuicao::edSeqclaExit()
{
    if (edSeqcla->text().trimmed().isEmpty())
        return;
    QString filial = Codigo(cbFilcla);
    QString sequencia = PreencheEsquerda(edSeqcla->text().trimmed(), QLatin1Char(' '), 10);
    // The typed values go in as the starting point and whatever comes back replaces them on the
    // screen, so the fields show the classification that was actually located.
    CriaFrmlccla()->LocalizaClassificacao(filial, sequencia);
    cbFilcla->setCurrentIndex(cbFilcla->findData(filial));
    edSeqcla->setText(sequencia.isEmpty() ? QString() : PreencheEsquerda(sequencia.trimmed(), QLatin1Char(' '), 10));
    CarregaDescricaoClassificacao(filial, edSeqcla->text());
}

// ------------------------------------------------------------------ states

void TfrmAplicaDistribuicao::EstadoPesquisa()
{
    btPesquisar->setEnabled(true);
    for (QPushButton* b : {btOk, btDesfaz, bt_InvSel, bt_MarSel, bt_DesSel})
        b->setEnabled(false);
}

void TfrmAplicaDistribuicao::EstadoLista()
{
    // Searching is blocked while a list is open: the user has to process or cancel it first.
    btPesquisar->setEnabled(false);
    for (QPushButton* b : {btOk, btDesfaz, bt_InvSel, bt_MarSel, bt_DesSel})
        b->setEnabled(true);
}

void TfrmAplicaDistribuicao::LinhaAlterada()
{
    TZQuery* q = m_dm->qrDin_Distribuicao;
    // The tests run in this order so that the field is read only when there is a row; a closed or
    // empty list counts as editable.
    const bool somenteLeitura = q->Active() && !q->IsEmpty() && q->FieldByName(QStringLiteral("FLGEST")).AsString() != QLatin1String("A");
    // This runs at every change of row, so the columns are refreshed only when the read-only state
    // really differs from the previous row.
    if (gd->ReadOnly != somenteLeitura) {
        gd->ReadOnly = somenteLeitura;
        gd->AtualizaColunas();
    }
}

// ------------------------------------------------------------------ 1. search

void TfrmAplicaDistribuicao::btPesquisarClick()
{
    if (!btPesquisar->isEnabled())
        return;
    // The checks stop at the first problem and leave the form as it is, so nothing is queried
    // until the whole filter is valid. Fields of unticked boxes keep the defaults of the filter
    // structure.
    TFiltroAplicaDistribuicao f;
    f.origem = Codigo(cbFilialOrigem);
    f.destino = Codigo(cbfilialdestino);
    if (f.origem.isEmpty()) {
        Aviso(S("Informe a filial de origem."));
        return;
    }
    if (f.destino.isEmpty()) {
        Aviso(S("Informe a filial de destino."));
        return;
    }
    if (f.origem == f.destino) {
        Aviso(S("Filial de origem e destino não devem ser iguais."));
        return;
    }
    if (ck_situacao->isChecked()) {
        if (cbSituacao->currentIndex() < 0) {
            Aviso(S("Informe a situação."));
            return;
        }
        // "A" and "T" are the same values that FLGEST carries in the list.
        f.estado = cbSituacao->currentIndex() == 0 ? QStringLiteral("A") : QStringLiteral("T");
    }
    if (ck_data->isChecked()) {
        if (dt_data->date() == dt_data->minimumDate()) {
            Aviso(S("Informe a data."));
            return;
        }
        f.data = dt_data->date();
    }
    if (ckDepto->isChecked()) {
        if (cbDepto->currentIndex() < 0) {
            Aviso(S("Informe o ") + ckDepto->text() + QLatin1Char('.'));
            return;
        }
        f.departamento = cbDepto->currentData().toInt();
    }
    for (int n = 1; n <= 4; ++n)
        if (CheckClasse(n)->isChecked()) {
            if (ComboClasse(n)->currentIndex() < 0) {
                Aviso(S("Informe a Classe \"") + TextoClasse(n)->text() + S("\"."));
                return;
            }
            // The screen counts classes from 1 and the filter from 0, so the code chosen for class
            // 3 goes to f.classes[2].
            f.classes[n - 1] = ComboClasse(n)->currentData().toInt();
        }
    if (ckClasse->isChecked()) {
        if (cbFilcla->currentIndex() < 0 || edSeqcla->text().trimmed().isEmpty()) {
            Aviso(S("Informe a ") + ckClasse->text() + QLatin1Char('.'));
            return;
        }
        f.filcla = Codigo(cbFilcla);
        f.seqcla = PreencheEsquerda(edSeqcla->text().trimmed(), QLatin1Char(' '), 10);
    }
    m_dm->Pesquisa(f);
    TZQuery* q = m_dm->qrDin_Distribuicao;
    // Comes after Pesquisa because it works on a field of the result; the columns are refreshed
    // next so that the grid shows the new setting.
    ConfiguraCampoNumerico(&q->FieldByName(QStringLiteral("QTDMOV")), 14, 2, false, 0);
    gd->AtualizaColunas();
    // An empty result is closed at once, so the form is ready for another search instead of
    // standing in the list state with nothing to mark.
    if (q->IsEmpty()) {
        Aviso(S("Nenhuma distribuição feita entre estas filiais"), S("Atenção"));
        q->Close();
        EstadoPesquisa();
        return;
    }
    EstadoLista();
    // Sets the read-only state for the first row explicitly, without relying on a scroll event
    // having done it.
    LinhaAlterada();
}

// ------------------------------------------------------------------ 2. marks

void TfrmAplicaDistribuicao::Marca(int modo)
{
    TZQuery* q = m_dm->qrDin_Distribuicao;
    if (!q->Active() || q->IsEmpty())
        return;
    // The loop moves through the whole list, so the current row is remembered. It is restored
    // inside the block, before the grid is connected again, and the user sees no jump.
    const TZBookmark marca = q->GetBookmark();
    {
        SemControles s(q);
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("FLGEST")).AsString() != QLatin1String("A"))
                continue;
            const bool marcado = q->FieldByName(QStringLiteral("APLICA")).AsString() == QLatin1String("T");
            // Mode 0 inverts the mark, a positive mode sets it and a negative one clears it. A row
            // marked "T" becomes "F" with mode 0 or -1 and stays "T" with mode 1.
            const bool novo = modo == 0 ? !marcado : modo > 0;
            q->Edit();
            q->FieldByName(QStringLiteral("APLICA")).SetAsString(novo ? QStringLiteral("T") : QStringLiteral("F"));
            q->Post();
        }
        q->GotoBookmark(marca);
    }
}

void TfrmAplicaDistribuicao::bt_InvSelClick() { Marca(0); }
void TfrmAplicaDistribuicao::bt_MarSelClick() { Marca(1); }
void TfrmAplicaDistribuicao::bt_DesSelClick() { Marca(-1); }

void TfrmAplicaDistribuicao::btDesfazClick()
{
    if (!btDesfaz->isEnabled())
        return;
    m_dm->qrDin_Distribuicao->Close();
    EstadoPesquisa();
}

// ------------------------------------------------------------------ 3. processing

void TfrmAplicaDistribuicao::btOkClick()
{
    if (!btOk->isEnabled())
        return;
    TZQuery* q = m_dm->qrDin_Distribuicao;
    // A mark that was just clicked may still be in an open edit; posting it first makes the row
    // count when the filter tests APLICA.
    if (q->State() == TZDataSetState::dsEdit)
        q->Post();
    const QString origem = Codigo(cbFilialOrigem);
    const QString destino = Codigo(cbfilialdestino);
    // These three are declared outside the block because the outcome is judged after it, when the
    // filter is gone and the grid is live again.
    QVector<TMovimentoAplicar> movimentos;
    QString erro;
    bool gerado = false;
    {
        // The list filtered to the marked rows, and the grid's controls off, only while this
        // block runs: left in any way, the filter goes and the controls come back.
        SoMarcados filtro(q);
        for (q->First(); !q->Eof(); q->Next()) {
            // The row is copied into plain values, so GeraPedido works from the vector and does
            // not depend on the position of the dataset.
            TMovimentoAplicar m;
            m.CODFIL = q->FieldByName(QStringLiteral("CODFIL")).AsString();
            m.SEQUEN = q->FieldByName(QStringLiteral("SEQUEN")).AsString();
            m.NUMITE = int(q->FieldByName(QStringLiteral("NUMITE")).AsInteger());
            m.FILMAT = q->FieldByName(QStringLiteral("FILMAT")).AsString();
            m.CODMAT = q->FieldByName(QStringLiteral("CODMAT")).AsString();
            m.CODCOR = int(q->FieldByName(QStringLiteral("CODCOR")).AsInteger());
            m.CODTAM = int(q->FieldByName(QStringLiteral("CODTAM")).AsInteger());
            m.UNIDAD = q->FieldByName(QStringLiteral("UNIDAD")).AsString();
            m.UNIFOR = q->FieldByName(QStringLiteral("UNIFOR")).AsString();
            m.REFPRO = q->FieldByName(QStringLiteral("REFPRO")).AsString();
            m.QTDMOV = q->FieldByName(QStringLiteral("QTDMOV")).AsFloat();
            m.VALCON = q->FieldByName(QStringLiteral("VALCON")).AsFloat();
            m.VLRTRA = q->FieldByName(QStringLiteral("VLRTRA")).AsCurrency();
            movimentos << m;
        }
        // With nothing marked no order number is requested, so the counter is not touched for an
        // order that would have no items.
        if (!movimentos.isEmpty()) {
            try {
                // The counter reports its own refusal (no number); a database error while it
                // reads or writes its row comes here as any other failure of the processing.
                const QString numped = m_dm->NumeroPedido(destino);
                // Returning from here still runs the destructor of filtro. The list and its marks
                // stay open, so the user can try again.
                if (numped.isEmpty())
                    return;
                m_dm->GeraPedido(numped, origem, destino, movimentos);
                // Reached only when GeraPedido returns normally; an exception from it or from
                // NumeroPedido leaves the flag false and its text in erro.
                gerado = true;
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
            }
        }
    }
    // Tested after the block, so the message appears over the full list and not over a filtered,
    // empty one.
    if (movimentos.isEmpty()) {
        Aviso(S("Marque pelo menos uma distribuição!"));
        return;
    }
    if (!gerado) {
        // The technical text goes to the log, while the user gets a general message.
        GravaLogErro(erro, windowTitle(), objectName());
        MostraMensagem(S("Problemas na geração de pedidos."), S("Atenção"), 1);
        // After a failure the list stays open with its marks. The search and mark buttons go off,
        // which leaves processing again or cancelling, by button or by F12 and Esc.
        btPesquisar->setEnabled(false);
        for (QPushButton* b : {bt_InvSel, bt_MarSel, bt_DesSel})
            b->setEnabled(false);
        btOk->setEnabled(true);
        btDesfaz->setEnabled(true);
        return;
    }
    q->Close();
    EstadoPesquisa();
}

void TfrmAplicaDistribuicao::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F12:
        // The shortcuts follow the state of the buttons: F12 does nothing in the search state and
        // F4 nothing while a list is open, and the key is consumed in both cases.
        if (btOk->isEnabled())
            btOkClick();
        return;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_Escape:
        // Esc works in two steps: with a list open it cancels the list, and the next press closes
        // the window. Inside an MDI area the surrounding subwindow is closed, since closing only
        // this widget would not address its frame.
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field, as Tab does, except when the grid has the focus.
        if (!gd->hasFocus())
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}
