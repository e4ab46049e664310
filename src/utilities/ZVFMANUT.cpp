/*
 * Searches stored scripts, lets the user tick and correct them, and applies the chosen action. Two
 * panels share the window and AlternaModoPesquisa keeps just one enabled: the conditions, left
 * through btOKClick, or the list, left through btDesfazClick or btAplicaClick. A row reached in
 * the list loads its script into the editor and its log into the second grid, and corrections in
 * the editor go straight back into the row. As these reactions come from signals, m_pesquisando,
 * m_aplicando and m_carregandoScript silence them while the code itself moves the cursor or fills
 * the editor.
 */
#include "ZVFMANUT.h"

#include "ZVCGrade.h"
#include "ZVDMANUT.h"
#include "ZVUDataSet.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVUSessao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Returns the window as a plain QWidget, so a caller can create it without knowing the class.
QWidget* CriaFrmManScripts(QWidget* pai) { return new TfrmManScripts(pai); }

static TRegistraJanela s_registro("frmManScripts", [](QWidget* pai) { return CriaFrmManScripts(pai); });

namespace {
inline QString N(const char* t) { return QString::fromUtf8(t); }

// Background of a control by its role: the window colour (editable), the button face
// (read-only or disabled) or the info colour (the action in search mode).
void Pinta(QWidget* w, QPalette::ColorRole papel)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(papel));
    w->setPalette(p);
}

QLineEdit* NovoEdit(QWidget* pai, const char* nome, int tamanho)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(N(nome));
    e->setMaxLength(tamanho);
    return e;
}

QToolButton* NovoBotaoLateral(QWidget* pai, const char* nome, const char* texto, const char* dica)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(N(nome));
    b->setText(N(texto));
    b->setToolTip(N(dica));
    return b;
}

// Field, width, heading and a T/F mark, split by tabs. FLAG alone carries F here; MontaGrades
// makes it the column of ticks.
const char* const ColunasLista[] = {
    "FLAG\t3\t \tF",
    "DATHOR\t18\tData\tT",
    "CODFIL\t4\tFilial\tT",
    "NUMECF\t4\tECF\tT",
    "TRN_ID\t10\tIdentificação\tT",
    "CUPFIS\t8\tCupom~Fiscal\tT",
    "CODSER\t4\tSérie\tT",
    "CODERR\t8\tCódigo~do Erro\tT",
    "TIPOPE\t10\tTipo de~Operação\tT",
    "ESTADO\t12\tEstado\tT",
    "VLROPE\t14\tValor Operação\tT",
};
const char* const ColunasLog[] = {
    "DATOPE\t18\tData de Operação\tT", "MSGLOG\t40\tAlterações\tT", "NOMMAQ\t15\tEstação\tT", "NOMSIS\t12\tMódulo\tT",
    "USEROS\t12\tUsuário do SO\tT",    "VERBAS\t8\tVersão da Base de Dados\tT", "VERSIS\t10\tVersão do Sistema\tT",
};

// An array passed as a pointer loses its length, so the caller gives it with std::size.
QStringList Linhas(const char* const* colunas, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QString::fromUtf8(colunas[i]);
    return l;
}
}  // namespace

TfrmManScripts::TfrmManScripts(QWidget* pai) : QWidget(pai), m_dm(CriaDmManutencaoScripts())
{
    setObjectName(N("frmManScripts"));
    setWindowTitle(N("Manutenção de Scripts"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QHBoxLayout(this);
    // The panels must exist before they enter the layout, and MontaGrades needs the grids
    // MontaLista creates.
    MontaPesquisa();
    MontaLista();
    l->addWidget(pnPesquisa);
    l->addWidget(pnLista, 1);
    MontaGrades();
    // Set-up: the script in plain text, the operation types for the type filter.
    try {
        // Closing first makes Open read the types again if the query was still open. A failure is
        // reported and the window still opens, with the type list as far as it got.
        m_dm->qrTipOpe->Close();
        m_dm->qrTipOpe->Open();
        for (m_dm->qrTipOpe->First(); !m_dm->qrTipOpe->Eof(); m_dm->qrTipOpe->Next())
            CBoPE->addItem(m_dm->qrTipOpe->FieldByName(N("TIPOPE")).AsString());
    } catch (const std::exception& e) {
        MostraMensagem(MensagemExcecao(e), N("Erro"), 0);
    }
    resize(900, 600);
}

TfrmManScripts::~TfrmManScripts()
{
    // Closing moves the focus out of the editor still holding it, which reports an edit
    // finished: by then only the QWidget part of this window is left to answer it.
    for (QWidget* filho : findChildren<QWidget*>())
        QObject::disconnect(filho, nullptr, this, nullptr);
    if (!m_dm)
        return;
    // Closing the list may move its cursor; with this link cut, gridLCFRowChanged is not called on
    // a window being destroyed.
    QObject::disconnect(m_dm->qrDin_LCF, nullptr, this, nullptr);
    m_dm->FechaLista();
}

void TfrmManScripts::MontaPesquisa()
{
    pnPesquisa = new QWidget(this);
    pnPesquisa->setObjectName(N("pnPesquisa"));
    pnPesquisa->setFixedWidth(185);
    auto* v = new QVBoxLayout(pnPesquisa);
    v->setContentsMargins(2, 2, 2, 2);
    auto* titulo = new QLabel(N("Condições de Busca"), pnPesquisa);
    titulo->setAlignment(Qt::AlignCenter);
    v->addWidget(titulo);

    auto* gbDoc = new QGroupBox(N("Documento"), pnPesquisa);
    auto* fd = new QVBoxLayout(gbDoc);
    edFilial = NovoEdit(gbDoc, "edFilial", 3);
    edSerie = NovoEdit(gbDoc, "edSerie", 2);
    edECF = NovoEdit(gbDoc, "edECF", 3);
    edDocumento = NovoEdit(gbDoc, "edDocumento", 6);
    const std::pair<const char*, QLineEdit*> docs[] = {{"Filial", edFilial}, {"Série", edSerie}, {"ECF", edECF}, {"Documento", edDocumento}};
    for (const auto& [rotulo, ed] : docs) {
        fd->addWidget(new QLabel(N(rotulo), gbDoc));
        fd->addWidget(ed);
    }
    v->addWidget(gbDoc);

    auto* gbDatas = new QGroupBox(N("Datas"), pnPesquisa);
    auto* fdt = new QVBoxLayout(gbDatas);
    chdatas = new QCheckBox(N("Período"), gbDatas);
    chdatas->setObjectName(N("chdatas"));
    dtInicial = new QDateEdit(gbDatas);
    dtInicial->setObjectName(N("dtInicial"));
    dtFinal = new QDateEdit(gbDatas);
    dtFinal->setObjectName(N("dtFinal"));
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(N("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        // The dates start locked because chdatas starts unticked; chdatasClick unlocks them.
        d->setEnabled(false);
    }
    fdt->addWidget(chdatas);
    fdt->addWidget(dtInicial);
    fdt->addWidget(dtFinal);
    v->addWidget(gbDatas);
    connect(chdatas, &QCheckBox::toggled, this, [this] { chdatasClick(); });

    auto* gbTipo = new QGroupBox(N("Tipo de Operação"), pnPesquisa);
    auto* ft = new QVBoxLayout(gbTipo);
    chbTipOpe = new QCheckBox(N("Tipo"), gbTipo);
    chbTipOpe->setObjectName(N("chbTipOpe"));
    CBoPE = new QComboBox(gbTipo);
    CBoPE->setObjectName(N("CBoPE"));
    CBoPE->setEnabled(false);
    ft->addWidget(chbTipOpe);
    ft->addWidget(CBoPE);
    v->addWidget(gbTipo);
    connect(chbTipOpe, &QCheckBox::toggled, this, [this] { chbTipOpeClick(); });

    auto* gbOrdem = new QGroupBox(N("Ordenação"), pnPesquisa);
    auto* fo = new QVBoxLayout(gbOrdem);
    cbOrdem = new QComboBox(gbOrdem);
    cbOrdem->setObjectName(N("cbOrdem"));
    // btOKClick passes the position in this list as f.ordem: Data is 0, Cupom Fiscal is 3, and -1
    // means no order was chosen. Reordering the entries changes what the search receives.
    cbOrdem->addItems({N("Data"), N("Filial"), N("Série"), N("Cupom Fiscal")});
    cbOrdem->setCurrentIndex(-1);
    fo->addWidget(cbOrdem);
    v->addWidget(gbOrdem);

    auto* gbValor = new QGroupBox(N("Valor Operação"), pnPesquisa);
    auto* fv = new QVBoxLayout(gbValor);
    edVLROPE = NovoEdit(gbValor, "edVLROPE", 15);
    fv->addWidget(edVLROPE);
    v->addWidget(gbValor);
    connect(edVLROPE, &QLineEdit::editingFinished, this, [this] { edVLROPEExit(); });
    v->addStretch(1);

    auto* gbAcao = new QGroupBox(N("Ação"), pnPesquisa);
    auto* fa = new QVBoxLayout(gbAcao);
    cbAcao = new QComboBox(gbAcao);
    cbAcao->setObjectName(N("cbAcao"));
    // The positions are the action codes: AcaoEscolhida casts 0, 1 or 2 to TAcaoScript, so these
    // entries must keep the order of that enumeration.
    cbAcao->addItems({N("Verificar"), N("Cancelar"), N("Programar")});
    cbAcao->setCurrentIndex(-1);
    btOK = new QPushButton(N("&Pesquisar"), gbAcao);
    btOK->setObjectName(N("btOK"));
    btOK->setToolTip(N("Localiza scripts não processados."));
    fa->addWidget(cbAcao);
    fa->addWidget(btOK);
    v->addWidget(gbAcao);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });

    // Enter moves to the next search control; the window's keys work from every one.
    for (QWidget* w : std::initializer_list<QWidget*>{edFilial, edSerie, edECF, edDocumento, chdatas, dtInicial, dtFinal, chbTipOpe,
                                                      CBoPE, cbOrdem, edVLROPE, cbAcao})
        w->installEventFilter(this);
}

void TfrmManScripts::MontaLista()
{
    pnLista = new QWidget(this);
    pnLista->setObjectName(N("pnLista"));
    auto* v = new QVBoxLayout(pnLista);
    v->setContentsMargins(0, 0, 0, 0);
    auto* topo = new QHBoxLayout();
    gridLCF = new TZGrade(pnLista);
    gridLCF->setObjectName(N("gridLCF"));
    topo->addWidget(gridLCF, 1);
    auto* lateral = new QVBoxLayout();
    btInverter = NovoBotaoLateral(pnLista, "btInverter", "Inverter", "Inverte a seleção.");
    sbTudo = NovoBotaoLateral(pnLista, "sbTudo", "Todos", "Marca todos.");
    sbNada = NovoBotaoLateral(pnLista, "sbNada", "Nenhum", "Desmarca todos.");
    bt_ajuda = NovoBotaoLateral(pnLista, "bt_ajuda", "Ajuda", "Ajuda");
    for (QToolButton* b : {btInverter, sbTudo, sbNada, bt_ajuda})
        lateral->addWidget(b);
    lateral->addStretch(1);
    topo->addLayout(lateral);
    v->addLayout(topo, 3);
    connect(btInverter, &QToolButton::clicked, this, [this] { btInverterClick(); });
    connect(sbTudo, &QToolButton::clicked, this, [this] { sbTudoClick(); });
    connect(sbNada, &QToolButton::clicked, this, [this] { sbNadaClick(); });
    connect(bt_ajuda, &QToolButton::clicked, this, [this] { bt_ajudaClick(); });

    pcScript = new QTabWidget(pnLista);
    pcScript->setObjectName(N("pcScript"));
    DBScript = new QPlainTextEdit(pcScript);
    DBScript->setObjectName(N("DBScript"));
    DBScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    pcScript->addTab(DBScript, N("Script"));
    gridLog = new TZGrade(pcScript);
    gridLog->setObjectName(N("gridLog"));
    pcScript->addTab(gridLog, N("Log"));
    v->addWidget(pcScript, 2);
    // textChanged also fires when the code fills the editor, so DBScriptChange has to tell the two
    // cases apart by m_carregandoScript.
    connect(DBScript, &QPlainTextEdit::textChanged, this, [this] { DBScriptChange(); });

    auto* barra = new QHBoxLayout();
    barra->addStretch(1);
    btDesfaz = new QPushButton(N("&Desfaz"), pnLista);
    btDesfaz->setObjectName(N("btDesfaz"));
    btDesfaz->setToolTip(N("Cancela edição dos scripts."));
    btAplica = new QPushButton(N("&Aplicar"), pnLista);
    btAplica->setObjectName(N("btAplica"));
    btAplica->setToolTip(N("Submete o script para processamento."));
    barra->addWidget(btDesfaz);
    barra->addWidget(btAplica);
    v->addLayout(barra);
    connect(btDesfaz, &QPushButton::clicked, this, [this] { btDesfazClick(); });
    connect(btAplica, &QPushButton::clicked, this, [this] { btAplicaClick(); });
}

void TfrmManScripts::MontaGrades()
{
    gridLCF->ReadOnly = false;
    gridLCF->AllowInsert = false;
    gridLCF->AllowDelete = false;
    gridLCF->SetDataSet(m_dm->qrDin_LCF);
    gridLCF->SetSelected(Linhas(ColunasLista, int(std::size(ColunasLista))));
    gridLCF->DefineColunaMarca(N("FLAG"));
    gridLCF->SetColunasFixas(1);
    gridLCF->OnCalcCellColors = [](TZGrade&, const QString& campo, TZAparenciaCelula& a) {
        if (campo == QLatin1String("ESTADO"))
            a.fundo = QApplication::palette().color(QPalette::Button);
    };
    // This link is how the editor and the log follow the row selected in the grid.
    connect(m_dm->qrDin_LCF, &TZQuery::CursorMovido, this, [this] { gridLCFRowChanged(); });

    gridLog->ReadOnly = true;
    gridLog->Editing = false;
    gridLog->AllowInsert = false;
    gridLog->AllowDelete = false;
    gridLog->setWordWrap(true);
    gridLog->SetDataSet(m_dm->qrDin_Log);
    gridLog->SetSelected(Linhas(ColunasLog, int(std::size(ColunasLog))));
    // The wrapped texts change with each log opened, so the row heights are measured again each
    // time. With gridLog as context, the connection ends together with the grid.
    connect(m_dm->qrDin_Log, &TZQuery::Aberto, gridLog, [this] { gridLog->resizeRowsToContents(); });
}

// Search mode is set on the first showing only, not on every activation: returning to it
// whenever the window is activated again (from another window, a message box) would enable
// the search over an open list and lose the ticks and script corrections being made.
void TfrmManScripts::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_primeiraVez)
        return;
    m_primeiraVez = false;
    // Without a valid preset period the first day of the current month is used: on the 17th, 1 -
    // 17 = -16 days leads back to the 1st; on the 1st, zero days are added.
    dtInicial->setDate(DataInicialPeriodo.isValid() ? DataInicialPeriodo.date() : QDate::currentDate().addDays(1 - QDate::currentDate().day()));
    dtFinal->setDate(DataFinalPeriodo.isValid() ? DataFinalPeriodo.date() : QDate::currentDate());
    cbAcao->setCurrentIndex(-1);
    m_editaScripts = false;
    AlternaModoPesquisa(true);
}

bool TfrmManScripts::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Leaving the field this way also makes edVLROPE report its edit as finished, so its comma
        // is replaced.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // These keys are taken before the control sees them: a QComboBox, for one, opens its own
        // list on F4 and the search would not start. Returning true keeps the control from
        // handling them as well.
        if (k->key() == Qt::Key_F4 || k->key() == Qt::Key_F12 || k->key() == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::eventFilter(alvo, e);
}

void TfrmManScripts::keyPressEvent(QKeyEvent* e)
{
    // The enabled buttons tell which mode is active, so F12 works only over a list and F4 only in
    // the search; otherwise they are swallowed. Escape goes back one step: from the list to the
    // search, from the search out of the window.
    switch (e->key()) {
    case Qt::Key_F12:
        if (btAplica->isEnabled())
            btAplicaClick();
        return;
    case Qt::Key_F4:
        if (btOK->isEnabled())
            btOKClick();
        return;
    case Qt::Key_Escape:
        if (btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return;
    default: QWidget::keyPressEvent(e);
    }
}

void TfrmManScripts::chdatasClick()
{
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setEnabled(chdatas->isChecked());
        Pinta(d, chdatas->isChecked() ? QPalette::Base : QPalette::Button);
    }
}

void TfrmManScripts::chbTipOpeClick()
{
    CBoPE->setEnabled(chbTipOpe->isChecked());
    Pinta(CBoPE, chbTipOpe->isChecked() ? QPalette::Base : QPalette::Button);
}

// 1250,50 becomes 1250.50 on leaving the field.
void TfrmManScripts::edVLROPEExit() { edVLROPE->setText(edVLROPE->text().replace(QLatin1Char(','), QLatin1Char('.'))); }

// The single switch between the two modes. Disabling a panel disables its children, but a child
// disabled on its own stays so when the panel returns; that is why the dates and CBoPE come back
// locked while their boxes are unticked, and why their colour depends on both the mode and the
// box.
void TfrmManScripts::AlternaModoPesquisa(bool pesquisa)
{
    pnPesquisa->setEnabled(pesquisa);
    btOK->setEnabled(pesquisa);
    pnLista->setEnabled(!pesquisa);
    for (QWidget* w : std::initializer_list<QWidget*>{btAplica, btDesfaz, btInverter, sbTudo, sbNada, bt_ajuda})
        w->setEnabled(!pesquisa);
    for (QWidget* w : std::initializer_list<QWidget*>{edFilial, edSerie, edECF, edDocumento, edVLROPE, cbOrdem})
        Pinta(w, pesquisa ? QPalette::Base : QPalette::Button);
    for (QDateEdit* d : {dtInicial, dtFinal})
        Pinta(d, pesquisa && chdatas->isChecked() ? QPalette::Base : QPalette::Button);
    Pinta(CBoPE, pesquisa && chbTipOpe->isChecked() ? QPalette::Base : QPalette::Button);
    Pinta(cbAcao, pesquisa ? QPalette::ToolTipBase : QPalette::Button);
}

// With nothing chosen the index is -1 and the result is Nenhuma; the range test keeps the cast
// within the three listed actions.
TAcaoScript TfrmManScripts::AcaoEscolhida() const
{
    const int i = cbAcao->currentIndex();
    return i < 0 || i > 2 ? TAcaoScript::Nenhuma : static_cast<TAcaoScript>(i);
}

// Answers whether the user may run the chosen action and, as a side effect, sets m_editaScripts
// when it is Programar. Permission 121 decides only whether scripts can be corrected, so lacking
// it does not stop the search. An action without a positive permission number is refused.
bool TfrmManScripts::TemPermissaoAcao()
{
    const TAcaoScript acao = AcaoEscolhida();
    const int numero = PermissaoAcaoScript(acao);
    if (acao == TAcaoScript::Programar)
        m_editaScripts = TemPermissao(121);
    return numero > 0 && TemPermissao(numero);
}

void TfrmManScripts::btOKClick()
{
    const TAcaoScript acao = AcaoEscolhida();
    if (acao == TAcaoScript::Nenhuma) {
        MostraMensagem(N("Deve-se escolher uma ação antes de Pesquisar."), N("Erro"), 0);
        cbAcao->setFocus();
        return;
    }
    // Cleared before TemPermissaoAcao, which sets it only for Programar; otherwise the value of an
    // earlier search would remain.
    m_editaScripts = false;
    if (!TemPermissaoAcao()) {
        MostraMensagem(N("O Usuário não tem Permissão para ") + cbAcao->currentText() + N(" scripts."), N("Erro"), 0);
        return;
    }
    TFiltroScripts f;
    if (!LeValorOperacao(edVLROPE->text(), f.temValor, f.valor)) {
        MostraMensagem(N("O valor da operação informado não é um número válido."), N("Erro"), 0);
        edVLROPE->setFocus();
        return;
    }
    // Runs before Pesquisa, so the list is read after whatever it changes.
    DesfazCancelamentosAutomaticos();
    // The editor opens for writing only for Programar with the right to correct; for the other
    // actions the script can be read and copied but not changed.
    const bool edita = acao == TAcaoScript::Programar && m_editaScripts;
    DBScript->setReadOnly(!edita);
    Pinta(DBScript, edita ? QPalette::Base : QPalette::Button);
    f.filial = edFilial->text();
    f.serie = edSerie->text();
    f.ecf = edECF->text();
    f.documento = edDocumento->text();
    // Dates and type are copied even when locked; f.datas and f.tipo tell whether their boxes were
    // ticked.
    f.datas = chdatas->isChecked();
    f.inicio = dtInicial->date();
    f.fim = dtFinal->date();
    f.tipo = chbTipOpe->isChecked();
    f.tipoOperacao = CBoPE->currentText();
    f.ordem = cbOrdem->currentIndex();
    f.acao = acao;
    try {
        // The list's opening moves its cursor; the row-change handling waits for the list.
        m_pesquisando = true;
        m_dm->Pesquisa(f);
        // Cleared on both ways out: left set, it would make gridLCFRowChanged ignore the user's
        // movements in the list.
        m_pesquisando = false;
    } catch (const std::exception& e) {
        m_pesquisando = false;
        MostraMensagem(MensagemExcecao(e), N("Erro"), 0);
        return;
    }
    // The row change of the opening was ignored, so the first script is loaded by hand.
    MostraScriptAtual();
    // The first row's log opens newest first (moving to another row reopens it unordered).
    if (m_dm->qrDin_LCF->IsEmpty())
        MostraMensagem(N("Nenhum registro encontrado."), N("Atenção"), 2);
    else
        m_dm->AbreLog(true);
    // List mode is entered even without rows; btDesfaz or Escape then leads back to the search.
    AlternaModoPesquisa(false);
}

void TfrmManScripts::MostraScriptAtual()
{
    TZQuery* q = m_dm->qrDin_LCF;
    // The flag keeps DBScriptChange from taking the loaded text for a correction and posting it
    // into the row. With no row the editor is emptied.
    m_carregandoScript = true;
    DBScript->setPlainText(q->Active() && !q->IsEmpty() ? q->FieldByName(N("MSGERR")).AsString() : QString());
    m_carregandoScript = false;
}

void TfrmManScripts::gridLCFRowChanged()
{
    // During a search or an apply the cursor can move without the user, and the script and log are
    // not reloaded at each step.
    if (m_aplicando || m_pesquisando)
        return;
    MostraScriptAtual();
    TZQuery* q = m_dm->qrDin_LCF;
    if (q->Active() && !q->IsEmpty() && q->RecNo() > 0)
        m_dm->AbreLog(false);
}

// Runs on each change of the text and posts it at once, so the row already holds the correction
// when the user moves to another one or applies; the editor has no separate save. Loaded text, a
// read-only editor and a list without rows are left out.
void TfrmManScripts::DBScriptChange()
{
    TZQuery* q = m_dm->qrDin_LCF;
    if (m_carregandoScript || DBScript->isReadOnly() || !q->Active() || q->IsEmpty())
        return;
    // If the row is already being edited, the text joins that edit instead of starting a second
    // one.
    if (q->State() == TZDataSetState::dsBrowse)
        q->Edit();
    q->FieldByName(N("MSGERR")).SetValue(DBScript->toPlainText());
    q->Post();
}

void TfrmManScripts::MarcaTodos(const QString& valor)
{
    TZQuery* q = m_dm->qrDin_LCF;
    if (!q->Active() || q->IsEmpty()) {
        MostraMensagem(N("Não há scripts para aplicar"), N("Atenção"), 0);
        return;
    }
    // Ticks are written by row number, so the loop does not have to walk the cursor, which would
    // reload the script and log for each row.
    const int coluna = q->IndiceCampo(N("FLAG"));
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        q->DefineValorMemoria(i, coluna, valor);
}

void TfrmManScripts::sbTudoClick() { MarcaTodos(N("T")); }
void TfrmManScripts::sbNadaClick() { MarcaTodos(N("F")); }

void TfrmManScripts::btInverterClick()
{
    TZQuery* q = m_dm->qrDin_LCF;
    if (!q->Active())
        return;
    const int coluna = q->IndiceCampo(N("FLAG"));
    // Only the exact text T counts as ticked: T, F and an empty value become F, T and T.
    for (int i = 0, n = q->RecordCount(); i < n; ++i)
        q->DefineValorMemoria(i, coluna, q->ValorLinha(i, coluna).toString() == QLatin1String("T") ? N("F") : N("T"));
    q->First();
}

void TfrmManScripts::bt_ajudaClick()
{
    MostraMensagem(N("Procedimentos: ") + N("\r- Entre com uma das opções de pesquisa;") + N("\r- Escolha a forma de ordenação que desejar;")
                       + N("\r- Marque os scripts que você deseja aplicar;") + N("\r- Clique em Aplicar."),
                   N("Ajuda"), 2);
}

void TfrmManScripts::btDesfazClick()
{
    TZQuery* q = m_dm->qrDin_LCF;
    // The question appears only when there are pending changes; any answer but Yes leaves the list
    // and its mode as they were.
    if (q->Active() && q->UpdatesPending()
        && MostraMensagem(N("Dados alterados. Deseja abandonar alterações?"), N("Abandono de alteração"), 3) != idYes)
        return;
    // The list is closed before the editor is cleared: clearing fires textChanged, and with the
    // row still open and the editor writable DBScriptChange would post an empty script into it.
    m_dm->FechaLista();
    DBScript->clear();
    AlternaModoPesquisa(true);
}

void TfrmManScripts::btAplicaClick()
{
    TZQuery* q = m_dm->qrDin_LCF;
    if (!q->Active())
        return;
    // Set before the work starts, so cursor movements made while saving do not reach the editor
    // and the log.
    m_aplicando = true;
    q->DisableControls();
    QString erro;
    // Saving comes first and execution follows only if it succeeded. On failure the controls and
    // the flag are restored, since the list stays in use, and no script is run.
    if (!m_dm->GravaDecisoes(AcaoEscolhida(), erro)) {
        // Shown as well as logged: ending the apply without a word would leave the user
        // believing the decisions and corrections were kept. The list stays for another try.
        q->EnableControls();
        m_aplicando = false;
        MostraMensagem(N("Erro ao gravar as alterações dos scripts:") + N("\r\n") + erro, N("Erro"), 0);
        return;
    }
    const TResumoExecucao r = m_dm->ExecutaProgramados();
    q->EnableControls();
    m_aplicando = false;
    AlternaModoPesquisa(true);
    m_dm->FechaLista();
    // Here the flag keeps the clearing from counting as a correction, whatever the state of the
    // list.
    m_carregandoScript = true;
    DBScript->clear();
    m_carregandoScript = false;
    // One error is enough to show the summary with kind 0, the one used for failures; with none it
    // uses kind 2, as the help text does.
    MostraMensagem(TextoResumoAplicacao(r.invalidos, r.validos, r.erros), N("Manutenção de Scripts"), r.erros > 0 ? 0 : 2);
}
