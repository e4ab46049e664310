/*
 * Drives the pre-billing of contracts as a window with two modes, search and result, switched by
 * Estado through m_resultado. A search checks the criteria, has the data module open the contracts
 * and moves to result mode, where the buttons beside the grid set or clear the FLAG of cached
 * rows. Confirming hands the anticipation to the data module, which writes the marked rows;
 * cancelling throws the marks away. Both end with the query closed and the window back in search
 * mode. The query belongs to the data module, not to the window, so the module must outlive it.
 */
#include "zvfpfcon.h"

#include "ZVCGrade.h"
#include "ZVCVinculo.h"
#include "ZVDDOMIN.h"
#include "ZVFLCPAR.h"
#include "ZVUDataSet.h"
#include "ZVUFNGER.h"
#include "ZVUMensagem.h"
#include "ZVURegistroJanelas.h"
#include "ZVURegrasContrato.h"
#include "zvdpfcon.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

static TRegistraJanela s_registro("frmPreFaturaContrato", [](QWidget* pai) -> QWidget* { return new TfrmPreFaturaContrato(pai); });

namespace {
const QString Erro = QStringLiteral("Erro");
}

// Builds the controls, ties the grid to the query of the data module and ends in search mode.
// Without a module argument the shared one is used.
TfrmPreFaturaContrato::TfrmPreFaturaContrato(QWidget* pai, TdmPreFaturaContrato* dm)
    : QWidget(pai), m_dm(dm ? dm : CriaDmPreFaturaContrato())
{
    // Closing the window also destroys it, so no pointer to it may be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmPreFaturaContrato"));
    setWindowTitle(QStringLiteral("Pré-Faturamento de Contratos"));
    auto* principal = new QHBoxLayout(this);

    auto* esquerda = new QVBoxLayout;
    auto* gbFilial = new QGroupBox(QStringLiteral("Filial:"), this);
    auto* lf = new QHBoxLayout(gbFilial);
    chkFilCli = new QCheckBox(QStringLiteral("Código"), gbFilial);
    chkFilCli->setObjectName(QStringLiteral("chkFilCli"));
    cbFilial = new QComboBox(gbFilial);
    cbFilial->setObjectName(QStringLiteral("cbFilial"));
    lf->addWidget(chkFilCli);
    lf->addWidget(cbFilial);
    esquerda->addWidget(gbFilial);

    auto* gbCliente = new QGroupBox(QStringLiteral("Cliente:"), this);
    auto* lc = new QGridLayout(gbCliente);
    chkCliente = new QCheckBox(QStringLiteral("Código"), gbCliente);
    chkCliente->setObjectName(QStringLiteral("chkCliente"));
    cbFilcli = new QComboBox(gbCliente);
    cbFilcli->setObjectName(QStringLiteral("cbFilcli"));
    cdcliente = new QLineEdit(gbCliente);
    cdcliente->setObjectName(QStringLiteral("cdcliente"));
    cdcliente->setMaxLength(6);
    btCliente = new QToolButton(gbCliente);
    btCliente->setText(QStringLiteral("..."));
    edNome = new QLineEdit(gbCliente);
    edNome->setReadOnly(true);
    edSobrenome = new QLineEdit(gbCliente);
    edSobrenome->setReadOnly(true);
    lc->addWidget(chkCliente, 0, 0);
    lc->addWidget(cbFilcli, 0, 1);
    lc->addWidget(cdcliente, 0, 2);
    lc->addWidget(btCliente, 0, 3);
    lc->addWidget(edNome, 1, 0, 1, 2);
    lc->addWidget(edSobrenome, 1, 2, 1, 2);
    esquerda->addWidget(gbCliente);

    auto* gbOrdem = new QGroupBox(QStringLiteral("Ordenação"), this);
    auto* lo = new QVBoxLayout(gbOrdem);
    cb_order = new QComboBox(gbOrdem);
    cb_order->setObjectName(QStringLiteral("cb_order"));
    const QStringList ordens{"Nome do Cliente", "Nª Contrato", "Data Inicial", "Data Faturamento", "Valor Mensal"};
    // The items carry the codes "01" to "05", but the search uses the position plus one: "Data
    // Faturamento" at index 3 is order 4. Moving an entry therefore changes which order is
    // requested.
    for (int i = 0; i < ordens.size(); ++i)
        cb_order->addItem(ordens[i], QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    lo->addWidget(cb_order);
    esquerda->addWidget(gbOrdem);

    auto* gbAntecipa = new QGroupBox(QStringLiteral("Antecipação"), this);
    auto* lan = new QHBoxLayout(gbAntecipa);
    sp_Antecipacao = new QSpinBox(gbAntecipa);
    sp_Antecipacao->setObjectName(QStringLiteral("sp_Antecipacao"));
    // The number chosen here is used twice: as a search criterion and as the FLGEST value of the
    // marked contracts.
    sp_Antecipacao->setRange(0, 12);
    lan->addWidget(new QLabel(QStringLiteral("Nº de meses para antecipar:"), gbAntecipa));
    lan->addWidget(sp_Antecipacao);
    esquerda->addWidget(gbAntecipa);

    auto* bp = new QHBoxLayout;
    btPesquisar = new QPushButton(QStringLiteral("&Pesquisar"), this);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    bp->addWidget(btPesquisar);
    bp->addWidget(btCancelar);
    esquerda->addLayout(bp);
    esquerda->addStretch();
    principal->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* meio = new QHBoxLayout;
    gd = new TZGrade(this);
    gd->setObjectName(QStringLiteral("gd"));
    meio->addWidget(gd, 1);
    pnBotoes = new QWidget(this);
    auto* lb = new QVBoxLayout(pnBotoes);
    // Takes the button pointer by reference, so the call itself fills the member. The panel and
    // its layout must exist before the first call.
    const auto botao = [this, lb](QToolButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QToolButton(pnBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(texto);
        b->setToolTip(dica);
        lb->addWidget(b);
    };
    botao(sbTudo, "sbTudo", QStringLiteral("Tudo"), QStringLiteral("Marca todos os contratos"));
    botao(sbNada, "sbNada", QStringLiteral("Nada"), QStringLiteral("Desmarca todos os contratos"));
    botao(sbMarca, "sbMarca", QStringLiteral("Marca"), QStringLiteral("Marca todos os contratos do bloco selecionado"));
    botao(sbDesmarca, "sbDesmarca", QStringLiteral("Desmarca"), QStringLiteral("Desmarca todos os contratos do bloco selecionado"));
    botao(sbAjuda, "sbAjuda", QStringLiteral("?"), QStringLiteral("Ajuda"));
    lb->addStretch();
    meio->addWidget(pnBotoes);
    direita->addLayout(meio, 1);
    btConfirma = new QPushButton(QStringLiteral("C&onfirmar"), this);
    direita->addWidget(btConfirma, 0, Qt::AlignRight);
    principal->addLayout(direita, 1);

    gd->SetSelected({"FLAG\t6\tProcessar\tF", "CONTRA\t10\tContrato\tT", "FILCLI\t4\tFilial\tT", "CODCLI\t8\tCódigo\tT",
                     "NOME\t30\tNome\tT", "TIPOCONTRATO\t10\tTipo de~Contrato\tT", "DATCAD\t10\tData de~Cadastro\tT",
                     "DATINI\t10\tData Inicial~do Contrato\tT", "DATFIM\t10\tData Final~do Contrato\tT",
                     "CARENC\t8\tCarência\tT", "DATFAT\t10\tData de~Faturamento\tT", "PERIOD\t10\tPeriodicidade\tT",
                     "VLRMES\t12\tValor Mensal\tT", "PARFAT\t8\tNúmero da~Parcela\tT", "PARTOT\t8\tTotal de~Parcelas\tT",
                     "OBSERV\t20\tObservação\tT"});
    gd->SetDataSet(&Contratos());
    // Rows come only from the search; the user can neither add nor remove one in the grid.
    gd->AllowInsert = false;
    gd->AllowDelete = false;
    gd->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd->DefineColunaMarca(QStringLiteral("FLAG"));
    // Items and values are matched by position: "Semestral" stands fifth, as does "6". Both lists
    // must keep the same length and order.
    TZEditorColuna periodo;
    periodo.tipo = TZEditorColuna::ecLista;
    periodo.itens = QStringList{"Mensal", "Bimestral", "Trimestral", "Quadrimestral", "Semestral", "Anual"};
    periodo.valores = QStringList{"1", "2", "3", "4", "6", "12"};
    gd->DefineEditorColuna(QStringLiteral("PERIOD"), periodo);
    // Paints the cells alike whatever they hold, in the button colour with black text, which sets
    // the list apart from white input fields.
    gd->OnCalcCellColors = [](TZGrade&, const QString&, TZAparenciaCelula& a) {
        a.fundo = QPalette().color(QPalette::Button);
        a.texto = Qt::black;
    };
    // Set as a handler and not done once, because every search closes and reopens the query with
    // new SQL. A column that FindField does not find in the result is skipped.
    Contratos().AfterOpen = [](TZQuery& q) {
        q.FieldByName(QStringLiteral("VLRMES")).DisplayFormat = QStringLiteral("#,##0.0000");
        // Of the columns shown only the mark can be changed.
        for (const char* c : {"CONTRA", "FILCLI", "CODCLI", "NOME", "TIPOCONTRATO", "DATCAD", "DATINI", "DATFIM", "CARENC",
                              "DATFAT", "PERIOD", "VLRMES", "PARTOT", "OBSERV"})
            if (TZField* f = q.FindField(QString::fromLatin1(c)))
                f->ReadOnly = true;
    };

    // The clicked signal comes only from the user, not from setChecked, so one box can clear the
    // other without starting the other's handler.
    connect(chkFilCli, &QCheckBox::clicked, this, &TfrmPreFaturaContrato::chkFilCliClick);
    connect(chkCliente, &QCheckBox::clicked, this, &TfrmPreFaturaContrato::chkClienteClick);
    // Fires on Enter as well as when the field loses the focus, so a typed code is looked up
    // either way.
    connect(cdcliente, &QLineEdit::editingFinished, this, &TfrmPreFaturaContrato::cdclienteExit);
    // Empty strings start the partner look-up without a preset branch or code.
    connect(btCliente, &QToolButton::clicked, this, [this] { LocalizaCliente(QString(), QString()); });
    connect(btPesquisar, &QPushButton::clicked, this, &TfrmPreFaturaContrato::btPesquisarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmPreFaturaContrato::btCancelarClick);
    connect(btConfirma, &QPushButton::clicked, this, &TfrmPreFaturaContrato::btConfirmaClick);
    connect(sbTudo, &QToolButton::clicked, this, [this] { MarcaTodos(true); });
    connect(sbNada, &QToolButton::clicked, this, [this] { MarcaTodos(false); });
    connect(sbMarca, &QToolButton::clicked, this, [this] { MarcaBloco(true); });
    connect(sbDesmarca, &QToolButton::clicked, this, [this] { MarcaBloco(false); });
    connect(sbAjuda, &QToolButton::clicked, this, &TfrmPreFaturaContrato::sbAjudaClick);

    // FormShow: the branch lists, search mode.
    PreencheComboDominio(cbFilial, 31);
    PreencheComboDominio(cbFilcli, 31);
    // No branch is preselected. The current data of an empty selection reads as an empty string,
    // which the checks of the search rely on.
    cbFilial->setCurrentIndex(-1);
    cbFilcli->setCurrentIndex(-1);
    Estado(false);
}

// The query can live on after the window, so the handler is detached and an open list is closed. A
// running edit is cancelled first, then the cached marks, then the rows are closed.
TfrmPreFaturaContrato::~TfrmPreFaturaContrato()
{
    Contratos().AfterOpen = nullptr;
    if (Contratos().Active()) {
        if (Contratos().State() != TZDataSetState::dsBrowse)
            Contratos().Cancel();
        Contratos().CancelUpdates();
        Contratos().Close();
    }
}

TZQuery& TfrmPreFaturaContrato::Contratos() const { return *m_dm->qrContrato; }

// Only the Base colour of the widget's own palette changes: white for a field open to input, the
// button colour for one that is closed.
void TfrmPreFaturaContrato::Pinta(QWidget* w, bool branco)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, branco ? QColor(Qt::white) : p.color(QPalette::Button));
    w->setPalette(p);
}

// The one place that decides what is enabled; call it after every change of mode or of the two
// check boxes. In search mode a ticked box opens its own fields and disables the other box: with
// the branch ticked, cbFilial is white and usable while chkCliente stays off until the branch is
// unticked. In result mode all criteria are locked and only the grid and its buttons work.
void TfrmPreFaturaContrato::Estado(bool resultado)
{
    m_resultado = resultado;
    const bool busca = !resultado;
    chkFilCli->setEnabled(busca && !chkCliente->isChecked());
    chkCliente->setEnabled(busca && !chkFilCli->isChecked());
    cbFilial->setEnabled(busca && chkFilCli->isChecked());
    cbFilcli->setEnabled(busca && chkCliente->isChecked());
    cdcliente->setEnabled(busca && chkCliente->isChecked());
    btCliente->setEnabled(busca && chkCliente->isChecked());
    Pinta(cbFilial, busca && chkFilCli->isChecked());
    Pinta(cbFilcli, busca && chkCliente->isChecked());
    Pinta(cdcliente, busca && chkCliente->isChecked());
    cb_order->setEnabled(busca);
    // Locked while results are shown, so the anticipation written on confirming is the one the
    // list was searched with.
    sp_Antecipacao->setEnabled(busca);
    btPesquisar->setEnabled(busca);
    for (QWidget* w : QList<QWidget*>{btCancelar, btConfirma, sbTudo, sbNada, sbMarca, sbDesmarca, sbAjuda, pnBotoes})
        w->setEnabled(resultado);
    gd->setEnabled(resultado);
}

// The two criteria exclude each other. The boxes can be clicked only in search mode, so
// Estado(false) never drops a result here.
void TfrmPreFaturaContrato::chkFilCliClick()
{
    const bool marcado = chkFilCli->isChecked();
    if (marcado)
        chkCliente->setChecked(false);
    Estado(false);
}

void TfrmPreFaturaContrato::chkClienteClick()
{
    const bool marcado = chkCliente->isChecked();
    if (marcado)
        chkFilCli->setChecked(false);
    Estado(false);
}

// Runs whenever the code field is left. An empty code is no error and starts no look-up, and while
// results are shown nothing happens.
void TfrmPreFaturaContrato::cdclienteExit()
{
    const QString codigo = cdcliente->text().trimmed();
    if (codigo.isEmpty() || m_resultado)
        return;
    // The code is filled with blanks on the left to six characters before the look-up: "123"
    // becomes three blanks followed by 123. The search fills it the same way.
    cdcliente->setText(PreencheEsquerda(codigo, QLatin1Char(' '), 6));
    LocalizaCliente(cbFilcli->currentData().toString(), cdcliente->text());
}

// Serves both the typed code and the search button. The look-up gets local copies that it may
// change, and what they hold afterwards goes into the fields. If it returns false, the form stays
// as it was.
void TfrmPreFaturaContrato::LocalizaCliente(const QString& filial, const QString& codigo)
{
    QString fil = filial, cod = codigo;
    if (!CriaFrmAchaPar()->LocalizaParceiro(fil, cod))
        return;
    cbFilcli->setCurrentIndex(cbFilcli->findData(fil));
    cdcliente->setText(cod);
    QString nome, sobrenome;
    // The names are read again by key from the partner table, so they belong to the branch and
    // code now in the fields.
    if (!m_dm->LeParceiro(fil, cod, nome, sobrenome)) {
        edNome->clear();
        edSobrenome->clear();
        MostraMensagem(QStringLiteral("Cliente não cadastrado!"), Erro, 0);
        // Also when the code was left with Tab: the focus first goes where Tab sends it.
        cbFilcli->setFocus();
        // The combo box is the context object of the timer, so the call is dropped if the window
        // is destroyed before it runs.
        QTimer::singleShot(0, cbFilcli, [this] { cbFilcli->setFocus(); });
        return;
    }
    edNome->setText(nome);
    edSobrenome->setText(sobrenome);
}

// Checks the criteria from the cheapest to the one that needs the database, and stops at the first
// that fails with the window still in search mode.
void TfrmPreFaturaContrato::btPesquisarClick()
{
    if (m_resultado)
        return;
    if (!chkFilCli->isChecked() && !chkCliente->isChecked()) {
        MostraMensagem(QStringLiteral("Selecione uma das opções de pesquisa!"), Erro, 0);
        return;
    }
    // Also catches the state after opening, when the branch list has no selection and its data is
    // empty.
    if (chkFilCli->isChecked() && cbFilial->currentData().toString().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione uma filial para a pesquisa!"), Erro, 0);
        return;
    }
    if (chkCliente->isChecked()
        && cbFilcli->currentData().toString().trimmed().isEmpty() && !cdcliente->text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione um cliente para a pesquisa!"), Erro, 0);
        return;
    }
    // Without a current account for the billing no list is offered at all, so nothing can be
    // marked or confirmed.
    if (m_dm->ContaWorkflow().isEmpty()) {
        MostraMensagem(QStringLiteral("Conta para Faturamento de WorkFlow não definida"), Erro, 0);
        return;
    }
    // Moves the focus on before the criteria are read. When F4 is pressed inside cdcliente, this
    // makes the field report the end of editing, so its code is filled up and looked up first.
    focusNextChild();
    TFiltroPreFaturamento f;
    f.antecipacao = sp_Antecipacao->value();
    f.porFilial = chkFilCli->isChecked();
    f.porCliente = chkCliente->isChecked();
    // The combo counts from 0 and the order from 1: the first entry, "Nome do Cliente", asks for
    // order 1.
    f.ordem = cb_order->currentIndex() + 1;
    // The grid stays disabled while the query is opened; only Estado(true) below enables it again,
    // so an empty result leaves it off.
    gd->setEnabled(false);
    m_dm->Pesquisa(f, cbFilial->currentData().toString(), cbFilcli->currentData().toString(),
                   PreencheEsquerda(cdcliente->text().trimmed(), QLatin1Char(' '), 6));
    // The empty query is closed at once and the mode is not changed, so the criteria can be
    // corrected and searched again.
    if (Contratos().IsEmpty()) {
        Contratos().Close();
        MostraMensagem(QStringLiteral("Nenhum contrato satisfaz a condição"), Erro, 0);
        return;
    }
    // Must come before setFocus, because a disabled grid cannot take the focus.
    Estado(true);
    // Rows selected in an earlier result would otherwise be open to the block buttons in the new
    // one.
    gd->clearSelection();
    gd->AtualizaColunas();
    gd->setFocus();
}

// Sets FLAG to "T" or "F" in every row of the result. The changes stay in the cache; Confirma
// later treats exactly the rows with "T" as marked.
void TfrmPreFaturaContrato::MarcaTodos(bool marca)
{
    TZQuery& q = Contratos();
    if (!m_resultado || !q.Active())
        return;
    q.CheckBrowseMode();
    // The loop moves the current record, so its place is kept and restored. The controls are
    // disabled meanwhile so that the grid does not follow each step, and must be enabled again at
    // the end.
    const TZBookmark atual = q.GetBookmark();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        q.Edit();
        q.FieldByName(QStringLiteral("FLAG")).SetAsString(marca ? QStringLiteral("T") : QStringLiteral("F"));
        q.Post();
    }
    q.GotoBookmark(atual);
    q.EnableControls();
}

// Like MarcaTodos, but only for the rows selected in the grid; the marks of the other rows stay as
// they are. Without a selection nothing changes.
void TfrmPreFaturaContrato::MarcaBloco(bool marca)
{
    TZQuery& q = Contratos();
    if (!m_resultado || !q.Active() || !gd->selectionModel())
        return;
    q.CheckBrowseMode();
    // Every row with a selected cell (the grid selects cells: Ctrl and Shift clicks add them).
    QSet<int> selecionadas;
    // The selection lists one index per cell, so a row turns up once for each of its columns. The
    // set reduces that to one entry per row.
    for (const QModelIndex& i : gd->selectionModel()->selectedIndexes())
        selecionadas.insert(i.row());
    // A set has no order; sorting makes the loop run through the records from top to bottom.
    QList<int> linhas = selecionadas.values();
    std::sort(linhas.begin(), linhas.end());
    const TZBookmark atual = q.GetBookmark();
    q.DisableControls();
    for (int l : linhas) {
        // Grid rows count from 0 and records from 1: selected rows 2 and 4 are records 3 and 5.
        q.SetRecNo(l + 1);
        q.Edit();
        q.FieldByName(QStringLiteral("FLAG")).SetAsString(marca ? QStringLiteral("T") : QStringLiteral("F"));
        q.Post();
    }
    q.GotoBookmark(atual);
    q.EnableControls();
}

void TfrmPreFaturaContrato::sbAjudaClick()
{
    MostraMensagem(QStringLiteral("Procedimentos: \r- Pesquise por Filial ou Cliente os contratos;\r- Marque aqueles que você deseja "
                                  "Pré-Faturar;\r- Clique em Confirmar para efetuar o Pré-Faturamento."),
                   QStringLiteral("Ajuda"), 2);
}

// Does nothing outside result mode. On success the query is closed and the window returns to
// search mode; on an error it stays in result mode with its rows open, so the user can try again
// or cancel.
void TfrmPreFaturaContrato::btConfirmaClick()
{
    if (!m_resultado || !Contratos().Active())
        return;
    GravaEdicaoPendente(this);
    // Only errors of type Exception are handled here; the return keeps the success message and the
    // closing of the list from running after a failed write.
    try {
        m_dm->Confirma(sp_Antecipacao->value());
    } catch (const Exception& e) {
        if (!TratamentoErroAtualizacaoPadrao())
            MostraMensagem(e.Message(), Erro, 0);
        return;
    }
    MostraMensagem(QStringLiteral("Pré-Faturamento realizado com sucesso!"), QStringLiteral("Aviso"), 2);
    // No CancelUpdates is needed here, since Confirma has already marked the changes as applied.
    Contratos().Close();
    Estado(false);
}

// Drops a running edit and all marks without asking and returns to search mode. It can also be
// called with the query closed, as closeEvent does; the criteria keep their values.
void TfrmPreFaturaContrato::btCancelarClick()
{
    if (Contratos().Active()) {
        if (Contratos().State() != TZDataSetState::dsBrowse)
            Contratos().Cancel();
        Contratos().CancelUpdates();
        Contratos().Close();
    }
    Estado(false);
}

// The shortcuts look at the enabled state of their buttons, so they follow the mode set by Estado:
// F4 works only in search mode, F12 only with a result.
void TfrmPreFaturaContrato::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc goes back one step at a time: from a result to the search, and from the search out
        // of the window.
        if (btCancelar->isEnabled())
            btCancelarClick();
        else
            close();
        return;
    case Qt::Key_F4:
        if (btPesquisar->isEnabled())
            btPesquisarClick();
        return;
    case Qt::Key_F12:
        if (btConfirma->isEnabled())
            btConfirmaClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field like Tab, except in the grid, where the focus stays. The
        // key is consumed in both cases.
        if (!qobject_cast<TZGrade*>(focusWidget()))
            focusNextChild();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Marks that were not confirmed are lost on closing, without a question. The list is closed here
// already, so the destructor that follows finds nothing open.
void TfrmPreFaturaContrato::closeEvent(QCloseEvent* e)
{
    btCancelarClick();
    QWidget::closeEvent(e);
}
